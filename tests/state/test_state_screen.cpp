// The save-state and rewind screen: font, both panels (pixel checksums and
// spot checks), selection steps, and the modal loop driven by a scripted
// event source, keyboard state and controller on a software renderer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state/rewind_capture.h"
#include "state/state_screen.h"
#include "test_rewind_fixture.h"

namespace {

using rewindfx::Fake;

// Tests the state screen at two levels, with no real window or input device. Panel tests fill
// g_local_states through the fixture, call state_screen_draw, and read the panel buffer with px or
// with a hash that mixes in whole 32-bit pixels. Modal tests queue timed input in a Script, whose
// static functions stand in for the screen's services, and then call the modal, which blocks until
// the screen closes. Time exists only in the script and advances only in its wait, so the timing
// checks are repeatable.
uint64_t panel_hash() {
  uint64_t h = 0xCBF29CE484222325ull;
  const uint32_t* p = state_screen_panel();
  for (int i = 0; i < kPanelW * kPanelH; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

// Rows are kPanelW pixels long with no padding. Coordinates are not checked, so callers keep x
// below kPanelW.
uint32_t px(int x, int y) { return state_screen_panel()[y * kPanelW + x]; }

// Writes the panel as an RGBA PNG (golden pictures for review).
void write_png(const std::string& path) {
  // PNG stores its integers with the high byte first.
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
  };
  // The length field counts only the data, while the CRC covers the type and the data, which is
  // why those two are joined in body first.
  auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
  };
  std::vector<uint8_t> raw;
  for (int y = 0; y < kPanelH; ++y) {
    // Each PNG row starts with a filter byte; 0 means the row is stored unfiltered.
    raw.push_back(0);
    for (int x = 0; x < kPanelW; ++x) {
      const uint32_t c = px(x, y);
      // Panel pixels are 0xAARRGGBB and PNG wants R, G, B, A, so 0xEC101A31 is written as 10 1A 31
      // EC.
      raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
    }
  }
  // n goes in as the worst-case size and comes back as the real compressed length, so the buffer
  // is cut to it before it becomes a chunk.
  uLongf n = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(n);
  compress2(z.data(), &n, raw.data(), uLong(raw.size()), 9);
  z.resize(n);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  be32(ihdr, kPanelW);
  be32(ihdr, kPanelH);
  // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  rewindfx::write_file(path, out);
}

// With QD2_WRITE_STATE_GOLDEN set, the panels are written under tests/state/golden.
void maybe_write_golden(const char* name) {
  const char* src = std::getenv("QD2_SOURCE_DIR");
  if (!std::getenv("QD2_WRITE_STATE_GOLDEN") || !src) return;
  write_png(std::string(src) + "/tests/state/golden/" + name);
}

// A thumbnail of one colour with a lighter top-left quarter.
std::vector<uint32_t> thumb_of(uint32_t rgb) {
  // The uneven pattern lets a test see both the position and the scale of a drawn thumbnail, which
  // a plain colour would hide.
  std::vector<uint32_t> t(kThumbPixels, 0xFF000000u | rgb);
  for (int y = 0; y < kThumbH / 2; ++y)
    for (int x = 0; x < kThumbW / 2; ++x) t[y * kThumbW + x] = 0xFFFFFFFFu;
  return t;
}

// ------------------------------------------------------------------ scripted modal

// Scripted input: at time t an event is delivered or the held keys/buttons
// change. The clock advances 16 ms per empty wait.
struct Script {
  struct Item {
    uint32_t at;
    SDL_Event event;  // type 0: none
    // 0 is SDL_SCANCODE_UNKNOWN and stands for no key change.
    int key_scancode;
    int key_down;
    int set_buttons;  // -1: unchanged
  };
  // Must be filled in time order: take stops at the first item that is not due, so an earlier one
  // queued behind it would be delivered late.
  std::vector<Item> items;
  size_t next = 0;
  uint32_t now = 1000;
  uint8_t keys[SDL_NUM_SCANCODES] = {};
  uint32_t buttons = 0;
  int passes = 0;

  // The service functions receive no context argument, so they find the running script through
  // this pointer. The fixture sets it before a test and clears it afterwards.
  static Script*& cur() {
    static Script* s;
    return s;
  }

  // Delivers only the event. The keyboard array stays as it was, so a key that must also read as
  // held needs a hold item too.
  void key(uint32_t at, SDL_Keycode sym, int repeat = 0) {
    Item it{};
    it.at = at;
    it.event.type = SDL_KEYDOWN;
    it.event.key.keysym.sym = sym;
    it.event.key.repeat = uint8_t(repeat);
    it.set_buttons = -1;
    items.push_back(it);
  }
  // Changes only the keyboard array and sends no event.
  void hold(uint32_t at, SDL_Scancode sc, int down) {
    Item it{};
    it.at = at;
    it.key_scancode = int(sc);
    it.key_down = down;
    it.set_buttons = -1;
    items.push_back(it);
  }
  // bits replaces the whole button mask, so 0 releases all buttons, unlike the -1 that other items
  // carry to leave them alone.
  void pad(uint32_t at, uint32_t bits) {
    Item it{};
    it.at = at;
    it.set_buttons = int(bits);
    items.push_back(it);
  }
  void quit(uint32_t at) {
    Item it{};
    it.at = at;
    it.event.type = SDL_QUIT;
    it.set_buttons = -1;
    items.push_back(it);
  }

  // Applies state changes that are due; returns a due event, if any.
  bool take(SDL_Event* e) {
    while (next < items.size() && items[next].at <= now) {
      // The item is used up before it is handled. State items are applied and the loop goes on,
      // while an event ends the call, so a hold queued just before a key event of the same time is
      // already visible when the event arrives.
      Item& it = items[next++];
      if (it.key_scancode) keys[it.key_scancode] = uint8_t(it.key_down);
      if (it.set_buttons >= 0) buttons = uint32_t(it.set_buttons);
      if (it.event.type) {
        *e = it.event;
        return true;
      }
    }
    return false;
  }

  // A due event returns at once without moving the clock. Otherwise the full ms passes and items
  // that came due are taken. With 16 ms waits from 1000, an item set for 1100 is seen at 1112,
  // which is why the tests allow some slack after each scripted time.
  static int wait(SDL_Event* e, int ms) {
    Script* s = cur();
    s->passes += 1;
    if (s->take(e)) return 1;
    s->now += uint32_t(ms);
    if (s->now > 600000) {  // a runaway loop ends as a quit
      e->type = SDL_QUIT;
      return 1;
    }
    return s->take(e) ? 1 : 0;
  }
  // Leaves the clock alone, so draining events with it ends once the items due now are used up.
  static int poll(SDL_Event* e) { return cur()->take(e) ? 1 : 0; }
  static uint32_t ticks() { return cur()->now; }
  static const uint8_t* keyboard(int* n) {
    *n = SDL_NUM_SCANCODES;
    return cur()->keys;
  }
  static uint32_t pad_bits() { return cur()->buttons; }
};

class Screen : public Fake {
 public:
  Script script;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  int running = 1;
  // Log of service calls in order; tests compare the whole list, so an extra or misplaced call
  // fails too.
  std::vector<std::string> calls;
  uint32_t returned_at = 0;
  std::vector<std::pair<uint32_t, int>> moves_at;  // (time, selection) at each change
  // 0 means not sampled yet.
  uint32_t picture_pixel = 0, bar_pixel = 0;

  static Screen*& self() {
    static Screen* s;
    return s;
  }

  void SetUp() override {
    Fake::SetUp();
    self() = this;
    Script::cur() = &script;
    // Clears hooks left from elsewhere before the scripted ones go in.
    g_state_screen_services = StateScreenServices{};
    g_state_screen_services.wait_event = Script::wait;
    g_state_screen_services.poll_event = Script::poll;
    g_state_screen_services.ticks = Script::ticks;
    g_state_screen_services.keyboard = Script::keyboard;
    g_state_screen_services.pad_buttons = Script::pad_bits;
    g_state_screen_services.set_playback = [](int on) { self()->calls.push_back(on ? "play on" : "play off"); };
    g_state_screen_services.discard_audio = [] { self()->calls.push_back("discard"); };
    g_state_screen_services.cancel_menu_requests = [] { self()->calls.push_back("cancel menu"); };
    g_state_screen_services.picture_size = [](int* w, int* h) {
      *w = 320;
      *h = 224;
    };
    // The software renderer draws straight into this surface, so shown can read the composed
    // picture from its pixels.
    surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 224, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 224);
    std::vector<uint32_t> green(320 * 224, 0xFF00FF00u);
    SDL_UpdateTexture(picture, nullptr, green.data(), 320 * 4);
  }
  // Releases in reverse order of creation: the texture belongs to the renderer, and the renderer
  // draws into the surface. The base fixture is torn down last.
  void TearDown() override {
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    g_state_screen_services = StateScreenServices{};
    Script::cur() = nullptr;
    self() = nullptr;
    Fake::TearDown();
  }

  // Runs the modal unmuted and notes the script time at which it gave control back.
  void run() {
    local_states_modal(renderer, picture, &running, 0);
    returned_at = script.now;
  }
  uint32_t shown(int x, int y) const {
    // pitch is in bytes, hence the division by 4 to step whole pixels.
    return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
  }
  // Presents the given number of frames with a capture on each, every one in its own colour:
  // 0x100000 for the first, 0xC00000 for the twelfth.
  void history(int frames) {
    setup(20, 1);
    for (int f = 1; f <= frames; ++f) {
      paint(0x100000u * uint32_t(f));
      present();
    }
  }
};

}  // namespace

// ------------------------------------------------------------------ font and panels

TEST(StateScreenFont, GlyphsAndFallbacks) {
  const uint8_t kA[8] = {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00};
  const uint8_t kZero[8] = {0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x3E, 0x00};
  EXPECT_EQ(std::memcmp(state_screen_glyph('A'), kA, 8), 0);
  EXPECT_EQ(std::memcmp(state_screen_glyph('0'), kZero, 8), 0);
  // Compares pointers, so lower case has to share the upper-case glyph, not just look like it.
  EXPECT_EQ(state_screen_glyph('a'), state_screen_glyph('A'));
  EXPECT_EQ(state_screen_glyph('z'), state_screen_glyph('Z'));
  EXPECT_NE(state_screen_glyph('|'), state_screen_glyph('?'));  // the texts' separator
  // char(0xC3) is negative where char is signed, so the lookup must send such values to '?' and
  // not index with them.
  for (char c : {'{', '}', '_', '\n', char(0xC3)}) EXPECT_EQ(state_screen_glyph(c), state_screen_glyph('?')) << int(c);

  // Bit 0 is the leftmost pixel; columns past 639 are clipped.
  uint32_t* p = state_screen_panel();
  std::memset(p, 0, size_t(kPanelW) * kPanelH * 4);
  gen_ovl_draw_char(100, 10, 'A');
  EXPECT_EQ(px(102, 10), kPanelText);  // 0x0C: columns 2 and 3
  EXPECT_EQ(px(101, 10), 0u);
  EXPECT_EQ(px(104, 10), 0u);
  // Columns 4 and 5 fall at x 640 and 641, which in the buffer are pixels 0 and 1 of row 21.
  gen_ovl_draw_char(636, 20, 'H');  // 0x33: columns 0, 1, 4, 5
  EXPECT_EQ(px(636, 20), kPanelText);
  EXPECT_EQ(px(637, 20), kPanelText);
  EXPECT_EQ(px(0, 21), 0u);  // nothing wraps onto the next row
}

TEST_F(Fake, SaveStatesPanel) {
  setup(10, 6);
  rewindfx::write_file(dir + "native_save_1.bin", {1});
  rewindfx::write_file(dir + "native_save_5.bin", {1});
  std::vector<uint32_t> t = thumb_of(0x2040A0);
  duravur_thumb_write((dir + "native_save_5.bin.thumb").c_str(), t.data());
  duravur_local_states_open_slots();
  // The selection counts from 0 and slot names from 1, so 4 is slot 5.
  g_local_states.selected = 4;
  // The font gives lower case the upper-case glyphs and braces the '?' glyph, so this text has
  // characters with no glyph of their own.
  std::snprintf(g_local_states.status, sizeof g_local_states.status, "slot 5 {ok}");
  state_screen_draw();
  maybe_write_golden("save_states_640x448.png");

  EXPECT_EQ(px(0, 0), 0xFFB66937u);  // top bar
  EXPECT_EQ(px(5, 9), 0xFF101A31u);
  // Box of slot 1 (unselected, file without thumbnail) and slot 5 (selected).
  EXPECT_EQ(px(20, 68), 0xFF556481u);
  EXPECT_EQ(px(213, 174), 0xFF556481u);
  EXPECT_EQ(px(21, 69), 0xFF23324Cu);
  // Index 4 is column 1, row 1 of the grid: 20 + 207 = 227 and 68 + 116 = 184. A box is 194 by 107
  // pixels, which puts its last corner at 420, 290.
  EXPECT_EQ(px(227, 184), kPanelHighlight);
  EXPECT_EQ(px(420, 290), kPanelHighlight);
  EXPECT_EQ(px(26, 73), 0xFF17243Cu);  // slot 1's empty picture area
  // Slot 5's thumbnail scaled to 120 x 84: the light quarter, then the colour.
  EXPECT_EQ(px(233, 189), 0xFFFFFFFFu);
  EXPECT_EQ(px(233 + 119, 189 + 83), 0xFF2040A0u);
  // Column 60 is the first past the light half of the 120-pixel width, so an error in the scaling
  // shows here.
  EXPECT_EQ(px(233 + 60, 189), 0xFF2040A0u);
  // "SAVED" in slot 1, "EMPTY" in slot 2: 'S' row 0 = 0x1E -> columns 1-4.
  EXPECT_EQ(px(64, 112), kPanelText);
  EXPECT_EQ(px(63, 112), 0xFF17243Cu);
  // Covers the pixels the spot checks skip, so any change to the drawing needs a new value; a
  // failure prints the actual one.
  EXPECT_EQ(panel_hash(), 0x06F3C5FDA85F479Bull) << std::hex << panel_hash();
}

TEST_F(Fake, RewindPanelStrip) {
  setup(20, 6);
  for (int f = 1; f <= 60; ++f) {
    // Frame 60 gives 0x3C78B4, so no channel overflows and a thumbnail's colour tells which frame
    // it came from.
    paint(0x010203u * uint32_t(f));
    present();
  }
  // One capture every 6 frames makes 10 entries out of 60 frames. Entry 0 is the newest.
  ASSERT_EQ(g_local_states.entries, 10);
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  g_local_states.selected = 3;
  state_screen_draw();
  maybe_write_golden("rewind_640x448.png");
  EXPECT_EQ(px(0, 0), 0u);  // transparent above the bar
  EXPECT_EQ(px(0, 275), 0u);
  EXPECT_EQ(px(0, 276), kPanelHighlight);
  EXPECT_EQ(px(0, 279), 0xEC101A31u);
  // Thumbnails k = 0..3 show entries 6, 5, 4, 3; the rightmost is selected.
  for (int k = 0; k < 4; ++k) {
    const int x = 20 + 153 * k;
    const uint32_t frame = k == 3 ? kPanelHighlight : 0xFF7483A0u;
    EXPECT_EQ(px(x, 334), frame) << k;
    EXPECT_EQ(px(x + 140, 334 + 98), frame) << k;
    // Position k shows entry 6 - k, and each entry lies 6 frames further back: k = 0 is frame 60 -
    // 36 = 24, k = 3 is frame 60 - 18 = 42.
    const uint32_t f = uint32_t(60 - 6 * (6 - k));
    EXPECT_EQ(px(x + 70, 334 + 50), 0xFF000000u | 0x010203u * f) << k;
  }
  const uint64_t h3 = panel_hash();
  EXPECT_EQ(h3, 0x67C9F0BED5ACDA4Full) << std::hex << h3;

  // At the oldest end all four show the oldest entry, all framed as selected.
  g_local_states.selected = 9;
  state_screen_draw();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(px(20 + 153 * k, 334), kPanelHighlight) << k;
    EXPECT_EQ(px(20 + 153 * k + 70, 384), 0xFF000000u | 0x010203u * 6u) << k;
  }
}

TEST_F(Fake, RewindStripWithTwoEntries) {
  setup(10, 1);
  present();
  present();
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  state_screen_draw();
  EXPECT_EQ(px(20 + 153 * 1, 334), kPanelHighlight);  // newest, rightmost
  EXPECT_EQ(px(20, 334), 0xFF7483A0u);
  EXPECT_EQ(px(20 + 153 * 2, 334), 0xEC101A31u);  // no third thumbnail
  // Left goes to older entries and stops at the last one, so the second step changes nothing.
  state_screen_step(kStepLeft);
  state_screen_step(kStepLeft);
  EXPECT_EQ(g_local_states.selected, 1);
  // Up and Down leave the selection alone in the strip; only Left and Right move it.
  state_screen_step(kStepUp);
  state_screen_step(kStepDown);
  EXPECT_EQ(g_local_states.selected, 1);
  state_screen_step(kStepRight);
  state_screen_step(kStepRight);
  EXPECT_EQ(g_local_states.selected, 0);
}

TEST_F(Fake, SlotSelectionSteps) {
  setup(10, 1);
  duravur_local_states_open_slots();
  struct Case {
    int step, want;
  } cases[] = {{kStepLeft, 0}, {kStepRight, 1}, {kStepDown, 4}, {kStepDown, 7}, {kStepDown, 8},
               {kStepRight, 8}, {kStepUp, 5},  {kStepUp, 2},    {kStepUp, 0},   {kStepLeft, 0}};
  // The steps form one walk, each starting where the last ended. Down adds 3 and stops at 8, so 7
  // goes to 8; Up takes 3 away and stops at 0, so 2 goes to 0.
  for (const Case& c : cases) {
    state_screen_step(c.step);
    EXPECT_EQ(g_local_states.selected, c.want);
  }
}

// ------------------------------------------------------------------ modal loop

TEST_F(Screen, RightRightReturnLoadsSlot3AndWaitsForReturnRelease) {
  setup(10, 1);
  rewindfx::write_file(dir + "native_save_3.bin", {3});
  duravur_local_states_open_slots();
  script.key(1100, SDLK_RIGHT);
  script.key(1200, SDLK_RIGHT);
  // Queued ahead of the key event of the same time, so the keyboard already shows Return down when
  // the screen handles the press.
  script.hold(1300, SDL_SCANCODE_RETURN, 1);
  script.key(1300, SDLK_RETURN);
  script.key(1350, SDLK_RETURN, 1);  // auto-repeat while held
  script.hold(1700, SDL_SCANCODE_RETURN, 0);
  run();
  EXPECT_EQ(loaded_file, dir + "native_save_3.bin");
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  // The slot is chosen at 1300, but the modal returns only once Return is up at 1700.
  EXPECT_GE(returned_at, 1700u);
  EXPECT_LT(returned_at, 1700u + 40);
  EXPECT_EQ(running, 1);
  // Loading a slot discards no audio, unlike accepting a rewind entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"play off", "cancel menu", "play on"}));
}

TEST_F(Screen, RepeatedEscapeDoesNotCloseFirstPressDoes) {
  setup(10, 1);
  duravur_local_states_open_slots();
  script.key(1100, SDLK_ESCAPE, 1);
  script.key(1150, SDLK_ESCAPE, 1);
  script.key(1200, SDLK_F7, 1);
  // The first press that is not a repeat, and so the one that closes the screen.
  script.key(1400, SDLK_ESCAPE, 0);
  script.key(1400, SDLK_ESCAPE, 1);
  run();
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  EXPECT_GE(returned_at, 1400u);
  EXPECT_LT(returned_at, 1400u + 40);
  // The repeat queued behind the closing press is left for nobody: the screen
  // is closed once and the selection reset.
  EXPECT_EQ(g_local_states.selected, 0);
}

TEST_F(Screen, HeldDpadRepeatsAfter350ThenEvery90AndStopsAtSlot9) {
  setup(10, 1);
  duravur_local_states_open_slots();
  // Record when the selection changes by polling in the script's wait.
  g_state_screen_services.wait_event = [](SDL_Event* e, int ms) {
    Screen* s = self();
    static int last = -1;
    // last outlives a single call, so it is reset while the clock still stands at its start value.
    if (s->script.now == 1000) last = 0;
    if (g_local_states.selected != last) {
      s->moves_at.push_back({s->script.now, g_local_states.selected});
      last = g_local_states.selected;
    }
    return Script::wait(e, ms);
  };
  script.pad(2000, kScreenPadRight);
  // Eight moves take 350 + 6 * 90 = 890 ms, so the button stays down for about another second in
  // which the selection must remain at 8.
  script.pad(4000, 0);
  script.key(4100, SDLK_ESCAPE);
  run();
  ASSERT_GE(moves_at.size(), 8u);
  EXPECT_EQ(moves_at[0].second, 1);
  EXPECT_LT(moves_at[0].first, 2000u + 40);
  const uint32_t t0 = moves_at[0].first;
  // Second move 350 ms after the first (within one 16 ms pass), then 90 ms apart.
  EXPECT_NEAR(double(moves_at[1].first - t0), 350.0, 20.0);
  for (size_t i = 2; i < 8; ++i) EXPECT_NEAR(double(moves_at[i].first - moves_at[i - 1].first), 90.0, 20.0) << i;
  EXPECT_EQ(moves_at.back().second, 8);
  EXPECT_EQ(moves_at.size(), 8u);
}

TEST_F(Screen, ButtonHeldAtOpenDoesNothingUntilPressedAgain) {
  setup(10, 1);
  rewindfx::write_file(dir + "native_save_1.bin", {1});
  duravur_local_states_open_slots();
  // Set directly and not queued, so the button already reads as down the first time the modal
  // looks.
  script.buttons = kScreenPadA;  // held while the screen opens
  script.pad(1300, 0);
  script.pad(1500, kScreenPadA);
  script.pad(1800, 0);
  run();
  EXPECT_EQ(loaded_file, dir + "native_save_1.bin");
  EXPECT_GE(returned_at, 1800u);  // waited for A's release
  // The 800 ms of script time need about 50 waits of 16 ms; the limit catches a loop that spins
  // far more often.
  EXPECT_LT(script.passes, 200);
}

TEST_F(Screen, PadSaveQueuesAndPadBCloses) {
  setup(10, 1);
  duravur_local_states_open_slots();
  script.pad(1100, kScreenPadRight);
  script.pad(1150, 0);
  script.pad(1200, kScreenPadX);
  script.pad(1250, 0);
  script.pad(1300, kScreenPadB);
  script.pad(1350, 0);
  run();
  // X only queues the save: the path is pending when the screen closes.
  EXPECT_EQ(pending, dir + "native_save_2.bin");
  EXPECT_STREQ(g_local_states.status, "SLOT 2 SAVE QUEUED");
  EXPECT_EQ(duravur_local_states_queued_slot(), 2);
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  // The queued slot's label reads QUEUED in the grid.
  duravur_local_states_open_slots();
  state_screen_draw();
  uint32_t* p = state_screen_panel();
  // Counts lit pixels in a 48 by 8 area, room for six 8-pixel glyphs.
  int text_pixels = 0;
  for (int y = 101; y < 109; ++y)
    for (int x = 359; x < 359 + 48; ++x) text_pixels += p[y * kPanelW + x] == kPanelText;
  EXPECT_GT(text_pixels, 60);  // six letters, not "NEW"
}

TEST_F(Screen, QuitEndsTheLoopWithoutWaiting) {
  setup(10, 1);
  duravur_local_states_open_slots();
  // Never released. A close that waited for Return would run on until the script's time limit, so
  // an early return shows that quitting skips the wait.
  script.hold(1000, SDL_SCANCODE_RETURN, 1);
  script.quit(1100);
  run();
  EXPECT_EQ(running, 0);
  EXPECT_LT(returned_at, 1200u);
  // Playback is switched back on even when the program is quitting.
  EXPECT_EQ(calls, (std::vector<std::string>{"play off", "cancel menu", "play on"}));
}

TEST_F(Screen, RewindBrowserAcceptDiscardsAudioAndPresentsOverPicture) {
  history(12);
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  script.key(1100, SDLK_LEFT);
  // Arrow repeats do move the selection, unlike repeats of Escape. Up does nothing here, so the
  // two Left events alone lead to entry 2.
  script.key(1150, SDLK_LEFT, 1);
  script.key(1200, SDLK_UP);
  // Before accepting, the composite: picture above the bar, panel scaled to
  // 320 x 224 (half size) over it.
  g_state_screen_services.wait_event = [](SDL_Event* e, int ms) {
    Screen* s = self();
    // Samples once, after the moves have been handled and before Return at 1400 closes the screen.
    if (s->script.now >= 1300 && !s->picture_pixel) {
      s->picture_pixel = s->shown(10, 10);
      // Maps to panel pixel 620, 280: below the bar's top edge at 276, above the thumbnails at
      // 334, so only the bar covers the picture.
      s->bar_pixel = s->shown(310, 140);
    }
    return Script::wait(e, ms);
  };
  script.key(1400, SDLK_RETURN);
  run();
  EXPECT_EQ(picture_pixel, 0xFF00FF00u);
  EXPECT_NE(bar_pixel, 0xFF00FF00u);  // the translucent bar darkens the picture
  EXPECT_EQ(loaded_tick, 10u);        // two captures back from tick 12
  EXPECT_EQ(calls, (std::vector<std::string>{"play off", "discard", "cancel menu", "play on"}));
  // Accepting tick 10 drops the two newer captures, leaving 10 of 12.
  EXPECT_EQ(g_local_states.entries, 10);
}

TEST_F(Screen, MutedStaysSilentAndMissingRendererCloses) {
  setup(10, 1);
  duravur_local_states_open_slots();
  script.key(1100, SDLK_F8);
  local_states_modal(renderer, picture, &running, 1);
  // With the muted argument set, playback is not switched on again at the end.
  EXPECT_EQ(calls, (std::vector<std::string>{"play off", "cancel menu"}));
  calls.clear();
  duravur_local_states_open_slots();
  // A selection other than 0 makes the reset on closing visible.
  g_local_states.selected = 4;
  local_states_modal(nullptr, picture, &running, 0);
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  EXPECT_EQ(g_local_states.selected, 0);
  // Without a renderer the modal closes the screen before it touches playback or menu requests.
  EXPECT_TRUE(calls.empty());
}
