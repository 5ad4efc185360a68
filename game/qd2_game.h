// The game layer of Quasar Drift 2: the game record's entries and state
// hooks, the options, the mod-provider wrapper, the instruction hook with
// the race-sound routing, and the SOUND menu. Everything here runs on the
// main thread (the hook on the game coroutine).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/guest_ram.h"  // work-RAM variables by name (namespace gram)

struct RuntimeUiItem;
struct RuntimeLayout;
struct VantorLauncherCModProvider;

// ---------------------------------------------------------------- guest addresses

inline constexpr uint32_t kQd2ResetRoutine = 0x000200;
inline constexpr uint16_t kQd2RaceVintLow = 0x4714;        // low word of gram::vint_target while the race handler is installed
inline constexpr uint32_t kQd2RaceVint = 0x004714;
inline constexpr uint32_t kQd2RaceVint2P = 0x0049CC;
inline constexpr uint16_t kQd2SfxMailboxFirst = 0x025E;  // Z80 RAM of the sample player's mailbox
inline constexpr uint16_t kQd2SfxMailboxLast = 0x0261;

// The four state boundary sites.
inline constexpr uint32_t kQd2SiteMainLoop = 0x001E18;
inline constexpr uint32_t kQd2SiteRaceWait = 0x0065F2;
inline constexpr uint32_t kQd2SiteAttractWait = 0x01E9D8;
inline constexpr uint32_t kQd2SiteTitleMenu = 0x01EBF6;

inline constexpr size_t kQd2HookSiteCount = 43;
// Sorted guest PCs of the game hook sites, ending with 0.
extern const uint32_t s_game_hook_sites[kQd2HookSiteCount + 1];

// Work-RAM words in guest byte order (address taken modulo 64 KiB).
uint16_t qd2_ram16(uint32_t address);
void qd2_ram_write16(uint32_t address, uint16_t value);
// 1 while the race vertical-interrupt handler is installed ($FF01EE = $4714).
int qd2_race_vint_installed();

// ---------------------------------------------------------------- record and entries (qd2_record.cpp)

// State-save blob: "S2DQ", version 1, resume site (little-endian).
inline constexpr uint32_t kQd2StateMagic = 0x51443253;
inline constexpr uint32_t kQd2StateVersion = 1;
inline constexpr size_t kQd2StateSize = 16;

extern uint32_t s_state_poll_site;    // last boundary site parked at (0: none yet)
extern uint32_t s_state_resume_site;  // taken from the last accepted blob

void qd2_entry();
// The entry's first steps: environment overrides of the options, gains and
// the 60 fps latch (before the reset routine is dispatched).
void qd2_entry_overrides();
void qd2_vblank();
void qd2_hblank();
int qd2_state_at_boundary_site(uint32_t pc);
size_t qd2_state_size();
int qd2_state_save(void* buffer, size_t size);
int qd2_state_load(const void* buffer, size_t size, int take);
uint32_t qd2_state_resume_pc();
void qd2_post_reset();
int qd2_pad_trigger_bits(int port, int left, int right);
// The parking step every hook site runs first: parks the game coroutine at
// a boundary site while a save is requested (outside interrupt handlers).
void qd2_park_step(uint32_t pc);

// Flag reading of the game's environment switches. Base-10 integer with
// leading blanks, an optional sign and the leading digits (0 without digits).
long qd2_parse_leading_int(const char* text);

// ---------------------------------------------------------------- options (qd2_options.cpp)

enum : int { QD2_OPT_SWITCH = 0, QD2_OPT_CHOICE = 1, QD2_OPT_LEVEL = 2 };

struct GameOption {
  const char* id;
  const char* package;  // settings section: "mods." + id
  const char* key;
  const char* label;
  const char* menu_label;
  const char* page;
  const char* help;
  const char* on_label;
  const char* off_label;
  int default_value;
  int* value;
  int kind;
  const char* const* choice_names;
  const char* const* choice_labels;
  int choice_count;
  void (*apply)(int value);
  int min, max, step;
};

inline constexpr int kQd2OptionCount = 6;
enum : int { QD2_RACE60 = 0, QD2_HUD = 1, QD2_OVERSCAN = 2, QD2_RACESOUND = 3, QD2_MUSICVOL = 4, QD2_SFXVOL = 5 };
extern const GameOption s_options[kQd2OptionCount];

extern int s_race60;
extern int s_hud_edges;
extern int s_hide_overscan;
extern int s_racesound;
extern int s_musicvol;
extern int s_sfxvol;

// Load: defaults, then the file's values. A file that exists but cannot be
// read is reported with its path and reason, and the next save refuses to
// replace it until a load reads it; a line longer than 4096 characters is
// reported and ignored whole. Save: keeps every section it does not own,
// through a temporary file and a rename.
void qd2_options_load(const char* settings_path);
int qd2_options_save(const char* settings_path);
const RuntimeUiItem* qd2_options_runtime_items(int* out_count);
int qd2_options_runtime_get(const char* key, int* value);
int qd2_options_runtime_set(const char* key, int value);
const char* runtime_section_name(const char* section);
extern const RuntimeLayout qd2_runtime_layout;
// "mods.<id>.<key>" of an option row.
const char* qd2_option_full_key(int row);

// ---------------------------------------------------------------- mods (qd2_mods.cpp)

inline constexpr const char* kQd2UnableToSave = "Unable to save Quasar Drift 2 options";
VantorLauncherCModProvider* qd2_mods(VantorLauncherCModProvider* runner_provider);

// ---------------------------------------------------------------- hook and race sound (qd2_hook.cpp)

extern int s_mode;     // requested race-sound mode: 0 effects, 1 music, 2 both
extern int s_applied;  // mode in force for the routing
extern int s_sfx_upload;
extern uint16_t s_patch_stack[8];
extern int s_patched;

// The last password check seen (hook sites $0235C0 and $0235C4).
struct Qd2PasswordTrace {
  uint32_t serial;
  uint32_t pc;
  uint32_t address;
  uint32_t result;
  uint32_t field_sum;
  uint8_t work[86];
};
extern Qd2PasswordTrace pw_trace;

int qd2_instruction_hook(uint32_t pc);
void apply_race_sound(int mode);
int z80_route(int kind, uint16_t z80_address, uint8_t value);
void apply_musicvol(int level);
void apply_sfxvol(int level);
// Mixer gain of a volume option: (clamp(v, 0, 100) * 256 + 50) / 100.
int qd2_volume_gain(int level);
// The routing flags from s_applied (dual routing and the second Z80 for Both).
void qd2_route_from_applied();
// Both force/restore primitives of the patch stack.
void qd2_force_sound_mode(uint16_t value);
void qd2_restore_sound_mode();
// Frame-start hook (the record's frame_pre passes g_frame_count).
void qd2_frame_pre();
void qd2_frame_pre_at(uint64_t frame);
// 1 when the main Z80's RAM begins $C3 $10 $04 (the race sample player).
int qd2_first_z80_holds_sfx();
// Closes the command trace (tests).
void qd2_sfx_trace_close();
// Diagnostic command "qd2_password_trace"; reply in its own buffer.
void qd2_password_trace_command(int id, const char* request);
const char* qd2_password_trace_reply();

// ---------------------------------------------------------------- SOUND menu (qd2_sound_menu.cpp)

extern int s_saved_n;  // label pieces whose tiles are saved (0: nothing patched)
// The menu sites ($01ED3A, $01ED40, $01F0D4, $021A62, $021F54): 1 when the
// routine's work was done here.
int qd2_menu_site(uint32_t pc);
void carousel_emit(uint16_t entry, uint16_t attribute_base, uint16_t x_base, uint16_t y_base, uint16_t limit);
void qd2_frame_post();
