// qd2-test: the runner's start-up linked to a test game record for the basic
// homebrew cartridge, whose CRC-32 is computed when the cartridge is built.
// Built again for another cartridge with QD2_TEST_CART_HEADER, _CRC and
// _TITLE (qd2-hang), and as qd2-test-nocrc with QD2_TEST_NO_CRC: the same
// record with no expected CRC-32, as a build configured without one.
#ifndef QD2_TEST_CART_HEADER
#define QD2_TEST_CART_HEADER "cart_basic.h"
#define QD2_TEST_CART_CRC kCart_basic_crc32
#define QD2_TEST_CART_TITLE "Basic Test Cartridge"
#endif
#include QD2_TEST_CART_HEADER
#include <SDL.h>

#include <cstdlib>

#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "runner/audio_capture.h"
#include "runner/launcher_host.h"
#include "runner/runner_game.h"
#include "runner/session.h"
#include "runner/startup.h"
#include "runner/state_notice.h"
#include "runtime/game_record.h"
#include "state/replay.h"
#include "tools/homebrew_game.h"

// No translated routines: the cartridge runs on the interpreter from its own
// vectors; the names are the product's so that files and the window match.
#ifdef QD2_TEST_NO_CRC
constexpr uint32_t kExpectedCrc = 0;
#else
constexpr uint32_t kExpectedCrc = QD2_TEST_CART_CRC;
#endif

static GameSpec make_test_spec() {
  GameSpec spec = QD2_HOMEBREW_GAME_SPEC(QD2_TEST_CART_TITLE, kExpectedCrc);
  spec.default_widescreen_mode = "fit";
  spec.abbreviation = "QD2";
  spec.app_id = "qd2vantor";
  return spec;
}

extern const GameSpec g_game_spec = make_test_spec();

// QD2_TEST_HOLD_PRESENT=N:MS: every Nth present is held MS milliseconds just
// before it goes to the screen, as a window manager's server grab holds it:
// the game's thread stalls while the sound device plays on.
// QD2_TEST_HOLD_PRESENT=N:MS:FROM-TO:FOR: and P is pressed (a photo freeze)
// FROM to TO milliseconds after each hold ends (stepping through the range
// from one hold to the next), and again FOR milliseconds later: the key
// events come from SDL's timer thread, as the window system's would, while
// the game catches the stall up.
static unsigned long s_hold_every, s_hold_ms, s_presents;
static unsigned long s_press_from, s_press_to, s_press_for, s_holds;

static void push_p() {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_p;
    e.key.keysym.scancode = SDL_SCANCODE_P;
    SDL_PushEvent(&e);
  }
}
// The first press, then the second FOR ms later (the timer fires again
// after the interval it returns, and ends at 0).
static SDL_atomic_t s_presses_left;
static Uint32 press_p(Uint32, void*) {
  push_p();
  return SDL_AtomicAdd(&s_presses_left, -1) > 1 ? Uint32(s_press_for) : 0;
}

static void held_present(SDL_Renderer* renderer) {
  runner_state_notice_present_here(renderer);
  if (++s_presents % s_hold_every != 0) return;
  SDL_Delay(uint32_t(s_hold_ms));
  if (s_press_for == 0) return;
  const unsigned long span = s_press_to > s_press_from ? s_press_to - s_press_from + 1 : 1;
  const unsigned long after = s_press_from + (s_holds++ * 7) % span;
  // (The timer subsystem taken up here is SDL_Quit's to end, its thread
  // joined, before the event queue goes.)
  if (!SDL_WasInit(SDL_INIT_TIMER)) SDL_InitSubSystem(SDL_INIT_TIMER);
  SDL_AtomicSet(&s_presses_left, 2);
  SDL_AddTimer(Uint32(after), press_p, nullptr);
}

// QD2_TEST_TURN_WORK=MS: each frame the game runs works MS milliseconds
// more (a slower machine), its catch-up's frames too.
static double s_turn_work_s;
static void slow_frame() {
  const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
  while (double(SDL_GetPerformanceCounter() - start) / double(freq) < s_turn_work_s) {
  }
}

int main(int argc, char** argv) {
  // QD2_TEST_WAV_LIMIT=N: a WAV capture reaches its size limit after N bytes
  // instead of 4 GiB, so that a test can run into it in a few frames.
  if (const char* limit = std::getenv("QD2_TEST_WAV_LIMIT"))
    audio_wav_set_size_limit(std::strtoull(limit, nullptr, 10));
  // QD2_TEST_REPLAY_LIMIT=N: a feedback replay's input history reaches its
  // limit after N bytes instead of 64 MiB.
  if (const char* limit = std::getenv("QD2_TEST_REPLAY_LIMIT"))
    duravur_replay_set_history_limit(std::strtoull(limit, nullptr, 10));
  if (const char* hold = std::getenv("QD2_TEST_HOLD_PRESENT")) {
    char* end = nullptr;
    s_hold_every = std::strtoul(hold, &end, 10);
    if (end && *end == ':') s_hold_ms = std::strtoul(end + 1, &end, 10);
    if (end && *end == ':') s_press_from = s_press_to = std::strtoul(end + 1, &end, 10);
    if (end && *end == '-') s_press_to = std::strtoul(end + 1, &end, 10);
    if (end && *end == ':') s_press_for = std::strtoul(end + 1, &end, 10);
    if (s_hold_every > 0 && s_hold_ms > 0) g_runner_turn_hooks.notice_present = held_present;
  }
  if (const char* work = std::getenv("QD2_TEST_TURN_WORK")) {
    s_turn_work_s = std::strtod(work, nullptr) / 1000.0;
    // (The session runs the per-frame hook after each frame it steps while
    // its digest is asked for; this executable has no digest of its own.)
    if (s_turn_work_s > 0.0) {
      g_runner_turn_hooks.frame_digest = slow_frame;
      setenv("DURAVUR_RB_DIGEST_EVERY", "1", 1);
    }
  }
  static RunnerGame game;
  runner_game_from_spec(&g_game_spec, &game);
  g_runner_game = &game;
  RunnerStartup startup{};
  runner_launcher_host(&g_launcher_host);
  startup.launcher = run_vantor_launcher;
  return runner_main(argc, argv, &startup);
}
