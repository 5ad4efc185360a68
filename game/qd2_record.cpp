// The game record of Quasar Drift 2 and its entries: the coroutine's entry
// with the environment overrides, the interrupt entries through the RAM
// trampolines, the save-state blob, the post-restore hook and the
// pad-trigger mapper. The record names the hook; the hook (qd2_hook.cpp)
// names nothing of the record, so a test program with its own game record
// can link the hook.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/game_records.h"
#include "game/qd2_game.h"
#include "game/qd2_race60.h"
#include "game/qd2_video.h"
#include "guest/dispatch_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame_audio.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

#ifndef QD2_ROM_CRC32
#define QD2_ROM_CRC32 0u
#endif

inline constexpr uint32_t kQd2RomCrc32 = QD2_ROM_CRC32;
inline constexpr uint32_t kQd2RomSize = 1048576;

uint32_t s_state_resume_site;

// ---------------------------------------------------------------- constant parts of the record

namespace {

// "qd2-<layer version>-<crc32>-<blob format>": 25 characters. A new ROM
// identity or blob layout makes older slot files unloadable.
struct FormatId {
  char text[26];
};
constexpr FormatId make_format_id(uint32_t crc) {
  FormatId f{};
  const char head[] = "qd2-1.0.0-";
  const char tail[] = "-state1";
  const char hex[] = "0123456789abcdef";
  int n = 0;
  for (int i = 0; head[i]; ++i) f.text[n++] = head[i];
  for (int i = 7; i >= 0; --i) f.text[n++] = hex[(crc >> (4 * i)) & 15];
  for (int i = 0; tail[i]; ++i) f.text[n++] = tail[i];
  f.text[n] = '\0';
  return f;
}
constexpr FormatId kFormatId = make_format_id(kQd2RomCrc32);
constexpr size_t format_id_length() {
  size_t n = 0;
  while (kFormatId.text[n]) ++n;
  return n;
}
static_assert(format_id_length() == 25);

// Window icon: a road running into the distance under a night sky, 32 x 32 RGBA.
constexpr std::array<uint8_t, 32 * 32 * 4> make_icon() {
  std::array<uint8_t, 32 * 32 * 4> px{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t r = uint8_t(8 + y * 2), g = uint8_t(12 + y * 3), b = uint8_t(64 + y * 4), a = 255;
      const int half = 2 + (y > 10 ? (y - 10) * 13 / 21 : 0);  // road half-width grows toward the viewer
      const int dx = x < 16 ? 15 - x : x - 16;
      if (y > 10) {
        r = 30, g = 110, b = 40;  // grass
        if (dx < half) r = 70, g = 70, b = 78;  // asphalt
        if (dx == half || dx == half - 1) r = 230, g = 230, b = 230;  // kerb
        if (dx == 0 && (y / 3) % 2 == 0) r = 250, g = 210, b = 40;  // centre line
      }
      if (x == 0 || y == 0 || x == 31 || y == 31) a = 0;  // transparent rim
      uint8_t* p = &px[size_t(y * 32 + x) * 4];
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  }
  return px;
}
constexpr std::array<uint8_t, 32 * 32 * 4> kIcon = make_icon();

}  // namespace

const uint8_t* const qd2_icon_rgba = kIcon.data();

const int qd2_internal_scales[4] = {1, 2, 3, 4};
const char* const qd2_internal_scale_labels[4] = {"1x (off)", "2x", "3x", "4x"};
const InternalScaleSpec qd2_internal_scale = {
    qd2_internal_scales,
    qd2_internal_scale_labels,
    4,
    "Experimental: redraws the road, cars and roadside scenery at N times the internal resolution, using the "
    "game's most detailed artwork; objects grow smoothly as they approach. HUD, sky and poles keep native detail. "
    "Applies next launch. 1x (off) restores the stock picture.",
    "Experimental: road, cars and scenery are redrawn at 2x-4x with smooth growth. Applies next launch.",
};

void qd2_video_command(int id, const char* request);
void qd2_highres_command(int id, const char* request);

// The diagnostic commands. A fourth, "qd2_ui", would take an action from the
// request text and inject key presses into the window system's event queue:
// outside input steering the program. Like the command-server hooks, which
// stay inert, it is left out; nothing in the program invokes the table.
static const GameCommand kCommands[3] = {
    {"qd2_password_trace", qd2_password_trace_command},
    {"qd2_video", qd2_video_command},
    {"qd2_highres", qd2_highres_command},
};

extern const GameSpec g_game_spec = {
    .video = &qd2_video,
    .default_widescreen_mode = "fit",
    .pad_trigger_bits = qd2_pad_trigger_bits,
    .player_count = 2,
    .options_load = qd2_options_load,
    .options_save = qd2_options_save,
    .options_runtime_items = qd2_options_runtime_items,
    .runtime_layout = &qd2_runtime_layout,
    .options_runtime_get = qd2_options_runtime_get,
    .options_runtime_set = qd2_options_runtime_set,
    .mods = qd2_mods,
    .state_format_id = kFormatId.text,
    .state_size = qd2_state_size,
    .state_save = qd2_state_save,
    .state_load = qd2_state_load,
    .state_at_boundary_site = qd2_state_at_boundary_site,
    .state_resume_pc = qd2_state_resume_pc,
    .title = "Quasar Drift 2",
    .abbreviation = "QD2",
    .app_id = "qd2vantor",
    .icon_rgba = kIcon.data(),
    .icon_width = 32,
    .icon_height = 32,
    .rom_crc32 = kQd2RomCrc32,
    .rom_size = kQd2RomSize,
    .interpreter_floor = 1,
    .entry = qd2_entry,
    .vblank = qd2_vblank,
    .hblank = qd2_hblank,
    .resume_dispatcher_pc = kQd2SiteMainLoop,
    .post_reset = qd2_post_reset,
    .post_load = qd2_post_reset,
    .frame_pre = qd2_frame_pre,
    .frame_post = qd2_frame_post,
    .instruction_hook = qd2_instruction_hook,
    .commands = kCommands,
    .command_count = 3,
    .internal_scale = &qd2_internal_scale,
    .dispatch_table = kQd2DispatchTable.empty() ? nullptr : kQd2DispatchTable.data(),
    .dispatch_count = uint32_t(kQd2DispatchTable.size()),
    .hook_sites = s_game_hook_sites,
    .hook_site_count = uint32_t(kQd2HookSiteCount),
};

long qd2_parse_leading_int(const char* s) {
  if (!s) return 0;
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    if (v < 1000000000L) v = v * 10 + (*s - '0');  // saturates far above any option's range
  }
  return negative ? -v : v;
}

// ---------------------------------------------------------------- entries

static int clamp100(long v) { return v < 0 ? 0 : v > 100 ? 100 : int(v); }

void qd2_entry() {
  qd2_entry_overrides();
  vantor_call_addr(kQd2ResetRoutine);  // the reset routine never returns while the game runs
}

void qd2_entry_overrides() {
  if (const char* v = std::getenv("QD2_RACE_60FPS")) {
    const char c = v[0];
    s_race60 = (c == '1' || c == 'o' || c == 'O' || c == 'T' || c == 'Y' || c == 't' || c == 'y') ? 1 : 0;
  }
  if (const char* v = std::getenv("QD2_HUD_MODE")) {
    if (!std::strcmp(v, "edges") || !std::strcmp(v, "1"))
      s_hud_edges = 1;
    else if (!std::strcmp(v, "centered") || !std::strcmp(v, "0"))
      s_hud_edges = 0;
    qd2_video_set_hud_mode(s_hud_edges);
  }
  if (const char* v = std::getenv("QD2_HIDE_OVERSCAN")) s_hide_overscan = qd2_env_overscan_shown(v) ? 0 : 1;
  qd2_video_set_hide_overscan(s_hide_overscan);
  if (const char* v = std::getenv("QD2_RACE_SOUND")) {
    const int m = (!std::strcmp(v, "both") || !std::strcmp(v, "2"))    ? 2
                  : (!std::strcmp(v, "music") || !std::strcmp(v, "1")) ? 1
                                                                        : 0;
    s_racesound = m;
    apply_race_sound(m);
  }
  if (const char* v = std::getenv("QD2_MUSIC_VOL")) s_musicvol = clamp100(qd2_parse_leading_int(v));
  if (const char* v = std::getenv("QD2_SFX_VOL")) s_sfxvol = clamp100(qd2_parse_leading_int(v));
  audio_set_gain_targets(qd2_volume_gain(s_musicvol), qd2_volume_gain(s_sfxvol));
  if (audio_live_sources() == 0) audio_request_snap_gains();
  g_qd2_video.race60_latch = s_race60 != 0;
  if (g_qd2_video.race60_latch) {
    std::fputs("[qd2] race presentation: 60 fps option on\n", stderr);
    qd2_race60_prepare();  // the picture ring is ready long before the first race
  }
}

void qd2_vblank() { vantor_call_addr(gram::vint_trampoline); }

void qd2_hblank() { vantor_call_addr(gram::hint_trampoline); }

// ---------------------------------------------------------------- state boundary protocol
// (the boundary sites and the park step live with the hook, which asks them
// at every site; the record keeps the blob)

size_t qd2_state_size() { return kQd2StateSize; }

static void put_le(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}
static uint64_t get_le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

int qd2_state_save(void* buffer, size_t size) {
  if (!buffer || size != kQd2StateSize || s_state_poll_site == 0) return 0;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  put_le(p, kQd2StateMagic, 4);
  put_le(p + 4, kQd2StateVersion, 4);
  put_le(p + 8, s_state_poll_site, 8);
  return 1;
}

int qd2_state_load(const void* buffer, size_t size, int take) {
  if (!buffer || size != kQd2StateSize) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  if (get_le(p, 4) != kQd2StateMagic || get_le(p + 4, 4) != kQd2StateVersion) return 0;
  if (take) s_state_resume_site = uint32_t(get_le(p + 8, 8));
  return 1;
}

uint32_t qd2_state_resume_pc() { return s_state_resume_site; }

void qd2_post_reset() {
  s_patched = 0;
  pw_trace = Qd2PasswordTrace{};
  s_saved_n = 0;
  s_sfx_upload = 0;
  if (!qd2_race_vint_installed()) s_applied = s_mode;
  qd2_route_from_applied();
  g_first_z80_sfx = qd2_first_z80_holds_sfx() ? 1 : 0;
  qd2_video_reset();
}

int qd2_pad_trigger_bits(int, int left, int right) { return (left != 0 ? 0x40 : 0) | (right != 0 ? 0x10 : 0); }
