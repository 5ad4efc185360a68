// The two records exchanged between the host and the launcher, and the
// config.ini file that the SNES profile keeps its settings in.
//
// LauncherSettings holds the user's choices: the host fills it from its own
// settings, the launcher edits a working copy inside its model, and the host
// copies it back afterwards. LauncherConfig describes the console, the content
// and the host's services: the host fills it once and the launcher only reads
// it. Both are plain records, zero-filled before use; a zero or null
// LauncherConfig member means the thing is absent.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherModel;
struct SystemProfile;
struct VantorLauncherCModProvider;
struct VantorLauncherCNetplayCallbacks;  // the netplay layer's table (never set by this program)
struct VantorCardServiceApi;             // the memory-card service (never set by this program)

// The match to start, filled by the netplay layer. The launcher reads `ready`
// and `local_slot` and carries the rest unread.
struct NetplayLaunchDescriptor {
  int32_t ready;       // non-zero: a match is ready to start
  int32_t local_slot;  // the local player's slot in the match
  uint8_t carried_a[132];
  uint32_t session;  // the match's session number
  uint8_t carried_b[104];
};
static_assert(sizeof(NetplayLaunchDescriptor) == 248);
static_assert(offsetof(NetplayLaunchDescriptor, session) == 140);

struct LauncherSettings {
  int32_t output_method;  // 0 "SDL", 1 "SDL-Software", 2 "OpenGL"
  int32_t window_scale;   // 1..8
  int32_t fullscreen;     // 0 window, 1 desktop, 2 exclusive
  int32_t ignore_aspect_ratio;
  int32_t linear_filter;  // with sharp_filter: Nearest / Linear / Sharp fractional
  int32_t widescreen;
  int32_t audio_enabled;
  int32_t audio_frequency;  // Hz, 8000..96000
  int32_t volume;           // 0..100
  int32_t source[8];        // per player: 0 none, 1 keyboard, 2 gamepad
  int32_t deadzone[8];      // per player: 0..100
  int32_t skip_launcher;
  int32_t msu1_enabled;
  char msu1_dir[512];
  int32_t six_button[8];   // per player: 1 six-button pad, 0 three-button
  int32_t display_aspect;  // 0 4:3, 1 8:7, 2 1:1 in config.ini terms
  int32_t window_width;    // 960, 1280, 1600, 1920
  int32_t renderer;
  int32_t supersampling;  // 1..4
  int32_t antialiasing;   // 0 off, 2, 4, 8
  int32_t texture_filter;
  int32_t screen_model;
  int32_t frame_interpolation;
  int32_t interp_fps;  // 0 display refresh, else frames per second
  int32_t spu_high_quality;
  int32_t skip_fmv;
  int32_t language;
  char bios_path[512];  // empty: the built-in BIOS
  char memcard_paths[2][512];
  int32_t memcard_enabled[2];
  char audio_device[128];  // empty: the system default
  char tpak_paths[4][512];      // per pak port: the Game Boy cartridge file
  char tpak_rom_paths[4][512];  // per pak port: its battery save, empty: the runtime chooses
  int32_t tpak_mode[4];  // > 0 Transfer Pak, < 0 none, 0 one exactly when a cartridge is set
  int32_t mouse_enabled;
  float mouse_sensitivity;  // 0.01..0.5
  int32_t mouse_invert_x;       // 0 or 1
  int32_t mouse_invert_y;       // 0 or 1
  int32_t mouse_button_map[3];  // profile button of the left, right and middle button; -1 none
  int32_t integer_scaling;
  int32_t hd_textures;
  char hd_pack_dir[512];
  int32_t widescreen_cells;
  int32_t aspect_lock;
  char netplay_name[64];
  NetplayLaunchDescriptor netplay_launch;  // cleared when the launcher ends without Play
  char pad_guid[8][40];
  float gyro_sensitivity;  // 0.25..4
  int32_t sharp_filter;
  int32_t affine_filter;
  char solar_postal_code[16];
  char solar_country[8];
  int32_t solar_fixed;
  int32_t solar_level;     // 0..8
  int32_t solar_full_sun;  // W/m2, 300..1200
  int32_t display_layout;
  int32_t multitap;
  int32_t multitap_analog;
  int32_t assist_enabled;
  int32_t key_bindings[8][24];  // keyboard scancodes
  int32_t pad_bindings[8][24];  // pad binding codes
  int32_t ff_speed;             // in steps of 1 / fast_forward_scale
  int32_t assist_keys[8];
  int32_t assist_pads[8];
  int32_t rewind_depth;
  int32_t rewind_interval;
  char nickname[64];
  char shader_path[512];
  int32_t fmv_filter;  // 1..4
  int32_t vsync_mode;  // 1 on, 2 off, 3 adaptive, 4 VRR
  int32_t rom_patch_enabled;
  char rom_patch_path[512];
  char patched_from_path[512];
  char patched_sha1[41];
  char patched_crc32[9];
  int32_t rewind_enabled;
  int32_t disc_number;     // 1-based
  int32_t virtual_stylus;  // -1 off
  int32_t frame_blend;
  int32_t run_ahead;  // 0..4
  char renderer_name[64];
  int32_t pad_id[8];  // 1 + SDL joystick instance id, 0 none
  int32_t scanlines;
  int32_t scanline_strength;  // 1..100
  int32_t netplay_view_index;
  int32_t internal_scale;
  int32_t render_thread;
  int32_t present_thread;
  int32_t smooth_motion;
  int32_t assist_option;
  // Host-kept NES light gun switches: 1 on, -1 off (non-negative reads as on).
  int32_t nes_zapper_mouse_setting;
  int32_t nes_zapper_crosshair_setting;
};
static_assert(offsetof(LauncherSettings, source) == 36);
static_assert(offsetof(LauncherSettings, msu1_dir) == 108);
static_assert(offsetof(LauncherSettings, netplay_launch) % 4 == 0);
static_assert(offsetof(LauncherSettings, netplay_launch) ==
              offsetof(LauncherSettings, netplay_name) + sizeof(LauncherSettings::netplay_name));

// An element of the configuration's known-dump table.
struct RomDumpEntry {
  const char* name;    // "Identified as" / "This is %s."
  const char* sha256;  // hexadecimal, or null/empty
  const char* sha1;
  const char* crc32;
  int32_t accepted;  // 1: this dump may be played
  const char* note;  // appended to "This is %s."
};

// One disc of a multi-disc set.
struct DiscEntry {
  int32_t number;  // below 1: the entry's position plus 1
  const char* label;
  const char* default_path;
};

// What a BIOS checker reports (zero-filled before every check).
struct BiosCheckResult {
  int32_t usable;
  int32_t warning;
  char message[160];
  int32_t needs_build;  // a retail BIOS this program does not contain
  int32_t fixed;        // the host supplies the BIOS
};

// Progress callback handed to the host's long-running set-up services.
typedef void (*LauncherPrepProgressFn)(void* job, const char* text, float fraction);

// Host services of the launch configuration.
typedef int (*LauncherDiscIdentifyFn)(const char* path, void* record272, const SystemProfile* profile, int flags);
typedef int (*LauncherMemcardInspectFn)(const char* path, void* result24);
typedef int (*LauncherTpakInspectFn)(const char* cart_path, const char* save_path, void* record152, int flags);
// What the host's Transfer Pak inspection returns for a cartridge and its save.
struct TpakInfo {
  char title[96];
  char save_label[32];
  char save_id[16];
  int32_t cart_color;  // 1..4 a cartridge colour, anything else the empty cartridge
  int32_t reserved;
};
static_assert(sizeof(TpakInfo) == 152);
typedef int (*LauncherBiosCheckFn)(const char* bios_path, BiosCheckResult* out);
typedef int (*LauncherBiosCheckExFn)(void* user, const char* bios_path, const char* content_path, BiosCheckResult* out);
typedef int (*LauncherSbiConvertFn)(const char* disc_path, const char* sbi_path, char* out, int out_size, char* message,
                                    int message_size);
typedef void (*LauncherPersistSetupFn)(void* user, const char* rom, const char* bios);
typedef void (*LauncherPersistDiscsFn)(void* user, const char* const* paths, int count, const char* bios);
typedef int (*LauncherRomDescribeFn)(void* user, const uint8_t* data, size_t size, char* out, int out_size);
typedef void (*LauncherNetplayModeChangedFn)(int on);
typedef int (*LauncherDiscPrepareFn)(const char* in, char* out, int out_size, char* message, int message_size);
typedef int (*LauncherJobFn)(const char* in, char* out, int out_size, char* message, int message_size,
                             LauncherPrepProgressFn progress, void* job);
typedef int (*LauncherToolchainEnsureFn)(int mode, const char* zip_path, char* message, int message_size,
                                         LauncherPrepProgressFn progress, void* job);
typedef int (*LauncherBiosPrepareFn)(const char* in, char* message, int message_size, LauncherPrepProgressFn progress,
                                     void* job);
typedef int (*LauncherToolchainReadyFn)();
typedef int (*LauncherToolchainVersionFn)(char* installed, int installed_size, char* latest, int latest_size);
typedef const char* (*LauncherToolchainStatusFn)();

struct LauncherConfig {
  const char* title;
  const char* region;
  uint32_t rom_crc32;
  int32_t has_rom_crc32;
  const uint8_t (*rom_sha256_list)[32];
  int64_t rom_sha256_count;
  const char* const* rom_sha1_texts;
  int64_t rom_sha1_count;
  int32_t has_save_panel;
  int32_t players;  // 0 means 2
  int32_t has_msu1;
  const char* msu1_patch_prompt;
  const char* msu1_patch_path;
  const char* save_path;
  const char* platform_label;  // selects the system profile
  const char* platform_id;     // selects the theme and the binding store
  const char* config_path;     // config.ini; its folder also holds the window-size file
  const char* binds_path;
  int32_t has_pad_type;
  int32_t pad_type_from_profile;
  int32_t default_pad_type;
  int32_t has_transfer_pak;
  int32_t aspect_choice_bits;  // bit 1 16:9, bit 2 21:9
  int32_t has_window_size;
  int32_t has_renderer_choice;
  int32_t has_internal_resolution;
  int32_t has_antialiasing;
  int32_t has_texture_filter;
  int32_t has_screen_model;
  int32_t has_frame_interpolation;
  int32_t has_spu_quality;
  int32_t has_skip_fmv;
  int32_t bios_needed;
  int32_t has_deadzone;
  const char* media_noun;
  const char* const* language_labels;
  int32_t language_count;
  LauncherDiscIdentifyFn disc_identify;
  LauncherMemcardInspectFn memcard_inspect;
  const char* boxart_path;
  const char* const* aspect_labels;
  int32_t aspect_count;
  int32_t aspect_experimental;
  const char* const* audio_devices;
  int32_t audio_device_count;
  const char* const* renderer_labels;
  int32_t renderer_count;
  const char* const* renderer_names;
  const char* renderer_note;
  int32_t pak_count;
  LauncherTpakInspectFn tpak_inspect;
  int32_t hide_binding_table;
  int32_t has_keyboard_mouse;
  int32_t has_integer_scaling;
  int32_t has_hd_textures;
  const char* password_text_path;
  const char* password_label_alt;
  const char* password_record_path;
  const char* password_label;
  int32_t password_file_min_size;
  int32_t password_record_offset;
  int32_t has_solar_sensor;
  int32_t aspect_locked_in_fullscreen;
  int32_t netplay_enabled;
  VantorLauncherCNetplayCallbacks* netplay_callbacks;
  int32_t open_netplay_first;
  const char* netplay_start_message;
  int32_t setup_wizard_first;
  LauncherBiosCheckFn bios_check;
  const char* rom_sidecar_name;
  LauncherPersistSetupFn persist_setup;
  void* persist_user_data;
  VantorLauncherCModProvider* mod_provider;
  int32_t has_gyro;
  int32_t has_scaling_filter;
  int32_t has_affine_filter;
  const char* const* display_layout_labels;
  int32_t display_layout_count;
  // Set-up block of disc-based consoles, read only with setup_present.
  LauncherDiscPrepareFn disc_prepare;
  LauncherJobFn disc_prepare_progress;
  LauncherJobFn rebuild;
  int32_t auto_build_after_disc;
  int32_t restart_after_build;
  int32_t wizard_after_job;
  int32_t toolchain_present;
  LauncherToolchainReadyFn toolchain_ready;
  LauncherToolchainEnsureFn toolchain_ensure;
  LauncherToolchainVersionFn toolchain_version;
  LauncherToolchainStatusFn toolchain_status;
  LauncherBiosPrepareFn bios_prepare;
  const char* bios_prepare_title;
  const char* bios_prepare_help;
  const char* bios_prepare_button;
  const char* bios_prepare_message;
  const char* bios_ready_message;
  const char* disc_prepare_button;
  const char* disc_prepare_help;
  const char* disc_prepare_step_title;
  const char* disc_prepare_message;
  const char* disc_ready_message;
  const char* building_message;
  const char* build_complete_message;
  int32_t disc_prepare_uses_selection;
  // End of the set-up block.
  int32_t has_rewind;
  int32_t has_vsync_mode;
  int32_t setup_present;
  const char* aspect_row_label;
  const char* aspect_tooltip;
  const LauncherSettings* default_settings;
  int32_t has_assist_controls;
  const char* assist_description;
  const char* credits_text;
  int32_t assist_bindings;
  const char* const* assist_binding_names;
  int32_t assist_binding_count;
  int32_t nickname_supported;
  const char* nickname_note;
  int32_t has_shader;
  int32_t has_fmv_filter;
  const int32_t* assist_key_defaults;  // 8 entries
  const int32_t* assist_pad_defaults;  // 8 entries
  int32_t ff_speed_min;
  int32_t ff_speed_max;
  int32_t has_rom_patch;
  const char* patch_cache_dir;
  const char* expected_patched_sha1;
  const DiscEntry* disc_list;
  int32_t disc_list_count;
  const char* window_icon_path;
  LauncherPersistDiscsFn persist_discs;
  int32_t has_virtual_stylus;
  LauncherSbiConvertFn sbi_convert;
  int32_t has_frame_blend;
  int32_t has_run_ahead;
  int32_t has_display_aspect;
  int32_t game_running;  // opened over a running game: "RESUME", config.ini not read
  int32_t has_launcher_hotkey;
  int32_t has_scanlines;
  const char* const* netplay_view_labels;
  int32_t netplay_view_count;
  const char* const* content_patterns;
  int32_t content_pattern_count;
  const char* content_filter_label;
  const char* bios_name;
  const char* const* bios_patterns;
  int32_t bios_pattern_count;
  const char* bios_filter_label;
  LauncherBiosCheckExFn bios_check_ex;
  void* bios_user_data;
  int32_t host_persists_setup;
  const char* const* internal_scale_labels;
  const int32_t* internal_scale_values;
  int32_t internal_scale_count;
  const char* internal_scale_note;
  int32_t has_render_threads;
  LauncherNetplayModeChangedFn host_netplay_hook;
  int32_t assist_default_index;  // 1-based
  const char* const* texture_filter_labels;
  const int32_t* texture_filter_values;
  int32_t texture_filter_count;
  const RomDumpEntry* known_dumps;
  int32_t known_dump_count;
  const char* rom_help_note;
  LauncherRomDescribeFn rom_describe;
  void* rom_describe_user_data;
  uint64_t content_max_bytes;  // the largest content file the game reads; 0: no limit
  int32_t fast_forward_scale;  // 1..1000, else 1
  int32_t rom_locked;
  const char* artwork_root;
  int32_t quick_mods_enabled;
  int32_t no_linear_filter_row;
  VantorCardServiceApi* card_service;
  int32_t has_vrr;
  int32_t no_smooth_motion;
  // Further members for other consoles' pages; the Duravur profile leaves them unset.
  LauncherJobFn pgo_optimize;
  LauncherJobFn fmv_timing_optimize;
  const char* pgo_message;
  const char* fmv_optimize_complete_message;
  const char* fmv_timing_message;
  const char* fmv_timing_applied_message;
  const char* lobby_address;  // the lobby a resumed netplay session rejoins
  int32_t has_zapper;         // the NES light-gun options on the controller page
};

// ---------------------------------------------------------------------------
// config.ini (SNES profile only)

enum SettingType : int32_t {
  kSettingInteger = 0,
  kSettingBoolean = 1,
  kSettingText = 2,
  kSettingOutputMethod = 3,
  kSettingVsync = 4,
  kSettingDisplayAspect = 5,
};

// One config.ini key and the LauncherSettings field it fills.
struct SettingRow {
  const char* section;
  const char* key;
  size_t offset;                        // of the field inside LauncherSettings
  size_t size;                          // of the field in bytes
  int32_t LauncherConfig::*capability;  // null: always
  SettingType type;
  int32_t min, max;  // accepted range of non-text rows
};

inline constexpr int kSettingCount = 26;
extern const SettingRow kSettings[kSettingCount];

// Whole-text equality, letters folded to lower case byte by byte.
bool equal(const char* a, const char* b);
// Cuts trailing white space, then moves the text past its leading white space
// to the front, in place; returns `text`.
char* trim(char* text);

// True when the configuration's platform label is "SUPER NINTENDO" (any case):
// only that profile reads and writes config.ini.
bool launcher_settings_supported(const LauncherConfig* config);

// The file config.ini is kept in: config_path, else "config.ini".
const char* launcher_settings_ini_path(const LauncherConfig* config);

// Fills the fields kSettings names from config.ini. A missing file, a bad
// line, an unknown key, a disabled capability or a value that does not
// convert or lies outside its range leaves the field as it was.
void launcher_settings_read_ini(LauncherSettings* settings, const LauncherConfig* config);

// Writes every kSettings field that differs from `snapshot` (the settings as
// they were when the model was built) through launcher_ini_kv_write, then
// EnableGamepad1/EnableGamepad2 for players whose source changed.
void launcher_settings_write_ini(const LauncherSettings* settings, const LauncherSettings* snapshot,
                                 const LauncherConfig* config);
