// The launcher's whole state (LauncherModel), the console descriptions
// (SystemProfile and its eleven rows), the page and action words, the page
// switch and the small text and file routines the model and the views share.
//
// LauncherModel is a plain record of fixed layout, zero-filled before use. Its
// texts are arrays inside it, cut to the array size less one and terminated;
// its pointers point into the configuration, the constant tables below or
// callback tables that outlive the launcher run. One instance lives for one
// launcher run and is touched on the UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_settings.h"

using bool8 = uint8_t;  // one-byte 0/1 flag

struct PadButton {
  const char* name;
  int32_t index;
};

struct PadMode {
  int32_t value;  // kept in the setting six_button
  const char* label;
  int32_t button_count;
};

// A constant record describing one console to the launcher.
struct SystemProfile {
  const char* id;                // "psx", "snes", "n64", "duravur", ...
  const char* label;             // console name
  const char* binds_id;          // binding store, null for some rows
  const char* media_noun;        // "Disc" or "ROM"
  const PadButton* pad_buttons;  // in binding order
  int32_t pad_button_count;
  const char* pad_art;
  const char* pad_art_analog;
  const char* pad_art_digital;
  int32_t max_players;
  int32_t profile_flag_a;  // carried for other consoles' builds; nothing here reads them
  int32_t profile_flag_b;
  const PadMode* pad_modes;
  int32_t pad_mode_count;
  int32_t profile_flag_c;
  const int32_t* gamepad_bind_order;  // cell order of the binding table, read column by column
  int32_t bind_order_a;               // columns
  int32_t bind_order_b;               // rows
  int32_t pak_per_player;
  int32_t save_kind;  // 0 no saves, 1 battery save, 2 memory cards
  int32_t card_slots;
  int32_t card_option;
  int32_t feature_flags[17];     // carried for other consoles' features
  int32_t has_widescreen_cells;  // 1: widescreen_cells is clamped to 1..16
  int32_t disc_platform;         // 1: the content is a disc set
  bool (*identify)(LauncherModel* model, void* out, const SystemProfile* profile);
  uint32_t hotkey_mask;                 // hotkey rows shown by the hotkeys panel
  const char* const* dashboard_panels;  // null-terminated panel ids
  const char* const* settings_panels;
  const char* const* controller_panels;
  const char* const* screen_kind_names;  // null: kScreenKindNames
  int32_t screen_kind_count;
  const char* const* file_patterns;
  int32_t file_pattern_count;
  const char* file_filter_label;
  const char* const* renderer_labels;  // two labels used when the configuration gives none
  int32_t fixed_sample_rate;           // non-zero: no "Sample rate" row
  const char* brand_art;
  const char* wordmark_art;
};

extern const SystemProfile kSystemProfilePsx;
extern const SystemProfile kSystemProfileSnes;
extern const SystemProfile kSystemProfileN64;
extern const SystemProfile kSystemProfileDuravur;
extern const SystemProfile kSystemProfileGba;
extern const SystemProfile kSystemProfileNes;
extern const SystemProfile kSystemProfileGbc;
extern const SystemProfile kSystemProfileGb;
extern const SystemProfile kSystemProfileNds;
extern const SystemProfile kSystemProfile_smsgg;
extern const SystemProfile kSystemProfile_vb;

extern const PadMode kDuravurPadModes[2];
extern const char* const kScreenKindNames[4];
extern const char* const kGbaScreenKindNames[5];
extern const char* const kGbScreenKindNames[7];
extern const char* const kNesRendererLabels[2];
extern const int32_t kSnesGamepadBindOrder[12];
extern const int32_t kN64GamepadBindOrder[18];

// The eleven rows in layout order.
// Room for any path the system can open (PATH_MAX, its NUL included): the
// content's path, the patched copy's and the built-in browser's fields hold
// every path the runner takes on its command line.
inline constexpr size_t kLmPathSize = 4096;

inline constexpr int kSystemProfileCount = 11;
extern const SystemProfile* const kSystemProfiles[kSystemProfileCount];

// The page on show. 0..8 are also the automation script's page names.
enum class LauncherView : int32_t {
  dashboard = 0,
  settings = 1,
  controller = 2,
  netplay = 3,
  mods = 4,
  assist_tools = 5,
  credits = 6,
  lobby = 7,
  netplay_mode = 8,
  netplay_signin = 9,
};

// What the launcher run ends with; 0 while it continues.
enum class LauncherAction : int32_t { none = 0, launch = 1, quit = 2, relaunch = 3 };

struct LauncherModel {
  // 1. Identity and texts.
  const char* title;
  const char* region;
  const char* platform_label;
  const char* rom_sidecar_name;
  bool8 has_msu1;
  const char* msu1_patch_prompt;
  const char* msu1_patch_path;
  bool8 msu1_offer;
  bool8 msu1_offer_dismissed;
  bool8 has_save_path;
  const char* save_path;
  bool8 has_solar_sensor;
  bool8 game_running;
  bool8 has_launcher_hotkey;
  bool8 has_integer_scaling;
  bool8 has_hd_textures;
  const char* password_text_path;
  const char* password_label_alt;
  const char* password_record_path;
  const char* password_label;
  int32_t password_file_min_size;
  int32_t password_record_offset;
  char password_text[128];

  // 2. Service callbacks and set-up block.
  uint16_t memcard_state_bits[2];
  bool8 memcard_formatted[2];
  bool8 memcard_inspected[2];
  bool8 card_created[2];  // the slot's file was just created by the save panel's "New"
  char card_message[2][256];  // why the slot's last "New" failed, shown at its tile; empty after a success
  LauncherDiscIdentifyFn disc_identify;
  LauncherSbiConvertFn sbi_convert;
  VantorCardServiceApi* card_service;
  LauncherMemcardInspectFn memcard_inspect;
  LauncherBiosCheckFn bios_check;
  LauncherBiosCheckExFn bios_check_ex;
  void* bios_user_data;
  bool8 host_persists_setup;
  LauncherPersistSetupFn persist_setup;
  LauncherPersistDiscsFn persist_discs;
  void* persist_user_data;
  LauncherJobFn pgo_optimize;
  LauncherJobFn fmv_timing_optimize;
  const char* pgo_message;
  const char* fmv_optimize_complete_message;
  const char* fmv_timing_message;
  const char* fmv_timing_applied_message;
  bool8 setup_present;
  LauncherDiscPrepareFn disc_prepare;
  LauncherJobFn disc_prepare_progress;
  LauncherBiosPrepareFn bios_prepare;
  const char* bios_prepare_title;
  const char* bios_prepare_help;
  const char* bios_prepare_button;
  const char* bios_prepare_message;
  const char* bios_ready_message;
  LauncherJobFn rebuild;
  const char* disc_prepare_button;
  const char* disc_prepare_help;
  const char* disc_prepare_step_title;
  const char* disc_prepare_message;
  const char* disc_ready_message;
  const char* building_message;
  const char* build_complete_message;
  bool8 disc_prepare_uses_selection;
  bool8 auto_build_after_disc;
  bool8 restart_after_build;
  bool8 wizard_after_job;
  bool8 toolchain_present;
  LauncherToolchainReadyFn toolchain_ready;
  LauncherToolchainEnsureFn toolchain_ensure;
  LauncherToolchainVersionFn toolchain_version;
  bool8 build_done;
  char relaunch_path[512];
  bool8 disc_handoff;
  const char* boxart_path;
  int32_t pak_count;  // 0..4
  LauncherTpakInspectFn tpak_inspect;
  TpakInfo tpak_info[4];
  bool8 tpak_info_valid[4];
  const char* const* audio_devices;
  int32_t audio_device_count;
  const char* const* renderer_labels;
  int32_t renderer_count;
  const char* const* renderer_names;
  const char* renderer_note;
  const char* const* internal_scale_labels;
  const int32_t* internal_scale_values;
  int32_t internal_scale_count;
  const char* internal_scale_note;
  bool8 has_render_threads;
  bool8 no_smooth_motion;
  bool8 no_linear_filter_row;
  bool8 hide_binding_table;
  bool8 has_keyboard_mouse;
  bool8 has_gyro;
  bool8 has_zapper;
  bool8 has_scaling_filter;
  bool8 has_affine_filter;
  bool8 has_frame_blend;
  bool8 has_run_ahead;
  bool8 has_shader;
  bool8 netplay_enabled;  // netplay_enabled and netplay_callbacks both set
  bool8 host_notified;
  LauncherNetplayModeChangedFn host_netplay_hook;
  const char* const* netplay_view_labels;
  int32_t netplay_view_count;  // 0..16
  VantorLauncherCNetplayCallbacks* netplay_callbacks;
  VantorLauncherCModProvider* mod_provider;
  int32_t mod_feature_selected;
  int32_t mod_package_selected;
  bool8 mods_show_packages;
  char mod_search[96];
  char mod_status[256];

  // 3. ROM patch state.
  bool8 has_rom_patch;
  const char* patch_note;
  const char* patch_cache_dir;
  const char* expected_patched_sha1;
  char patch_status[256];
  char patched_rom_path[kLmPathSize];
  char patched_rom_sha1[41];

  // 4. Display, assist and input tables from the configuration.
  const char* const* aspect_labels;
  int32_t aspect_count;
  bool8 aspect_experimental;
  const char* aspect_row_label;
  const char* aspect_tooltip;
  bool8 aspect_locked_in_fullscreen;
  const char* const* display_layout_labels;
  int32_t display_layout_count;
  bool8 has_assist_controls;
  const char* assist_description;
  bool8 has_virtual_stylus;
  bool8 assist_bindings;
  const char* const* assist_binding_names;
  int32_t assist_binding_count;  // 0..8
  int32_t assist_default_index;  // 0-based, -1 none
  const char* credits_text;
  int32_t ff_speed_min;
  int32_t ff_speed_max;
  int32_t ff_speed_divisor;
  int32_t assist_key_defaults[8];
  int32_t assist_pad_defaults[8];

  // 5. Players, content identity and capability flags.
  int32_t players;
  uint32_t rom_crc32;
  int32_t has_rom_crc32;
  const uint8_t (*rom_sha256_list)[32];
  int64_t rom_sha256_count;
  const char* const* rom_sha1_texts;
  int64_t rom_sha1_count;
  const RomDumpEntry* known_dumps;
  int32_t known_dump_count;
  const char* rom_help_note;
  LauncherRomDescribeFn rom_describe;
  void* rom_describe_user_data;
  // The largest content file the game reads (0: no limit): a larger one is
  // judged by its size alone, without reading it.
  uint64_t content_max_bytes;
  bool8 has_pad_type;
  bool8 pad_type_from_profile;
  int32_t default_pad_type;  // 0..2
  bool8 hide_controller_panel;  // the pak cards' own "tpak" panel takes the controller panel's place
  int32_t aspect_choice_bits;
  bool8 has_window_size;
  bool8 has_renderer_choice;
  bool8 has_internal_resolution;
  bool8 has_antialiasing;
  bool8 has_texture_filter;
  const char* const* texture_filter_labels;
  const int32_t* texture_filter_values;
  int32_t texture_filter_count;
  bool8 has_fmv_filter;
  bool8 has_screen_model;
  bool8 has_scanlines;
  const char* const* content_patterns;
  int32_t content_pattern_count;
  const char* content_filter_label;
  bool8 has_frame_interpolation;
  bool8 has_spu_quality;
  bool8 has_rewind;
  bool8 has_vsync_mode;
  bool8 has_vrr;
  bool8 has_skip_fmv;
  bool8 bios_needed;
  const char* bios_name;
  const char* const* bios_patterns;
  int32_t bios_pattern_count;
  const char* bios_filter_label;
  bool8 has_deadzone;
  bool8 nickname_supported;
  const char* nickname_note;
  const char* media_noun;
  const char* const* language_labels;
  int32_t language_count;
  const SystemProfile* profile;

  // 6. Content selection.
  bool8 rom_selected;
  char rom_path[kLmPathSize];
  char rom_sha1_hex[41];
  char rom_file_name[128];
  char rom_size_text[48];
  bool8 rom_crc_match;
  bool8 rom_sha256_match;
  bool8 rom_sha1_match;
  int32_t rom_verdict;
  char rom_sha256_hex[65];
  char rom_crc32_hex[9];
  char rom_dump_name[128];
  char rom_verdict_text[1024];
  const DiscEntry* disc_list;
  int32_t disc_count;  // 0..8
  int32_t disc_index;  // -1 without discs
  char disc_paths[8][512];
  char disc_labels[8][32];  // "Disc %d" for entries without a label, written by the disc locator
  char disc_serial[16];
  char disc_region[8];
  bool8 disc_header_ok;
  int32_t disc_verdict;  // 0 none, 1 verified, 2 with warnings, 3 failed
  int32_t disc_track_count;
  int32_t disc_tracks_ok;
  char disc_title[65];
  char disc_note[160];
  int32_t sbi_state;  // 0 not needed, 1 missing, 2 present
  bool8 rom_locked;
  const char* artwork_root;
  bool8 quick_mods_enabled;

  // 7. Settings.
  LauncherSettings settings;          // the working copy the host reads back
  LauncherSettings default_settings;  // for "Restore Defaults"
  bool8 has_default_settings;
  bool8 settings_file_supported;

  // 8. Pages and transient state.
  int32_t view;    // LauncherView
  int32_t action;  // LauncherAction
  int32_t capture_player;
  // Set-up wizard.
  bool8 setup_wizard_open;
  int32_t setup_wizard_step;  // 0 build tools, 1 BIOS and content
  // Build-tools step.
  bool8 toolchain_installed;
  bool8 toolchain_update_available;
  bool8 toolchain_update_skipped;
  bool8 toolchain_auto_download;  // starts at 1
  char toolchain_installed_version[64];
  char toolchain_latest_version[64];
  char toolchain_zip_path[512];  // offline toolchain archive, empty = download
  // BIOS.
  bool8 bios_ok;
  bool8 bios_warning;
  bool8 bios_needs_build;
  bool8 bios_fixed;
  bool8 bios_rejected;
  bool8 bios_confirm_open;
  bool8 bios_switch_pending;
  bool8 return_to_setup;
  char bios_status_text[256];
  char proposed_bios_path[512];
  char previous_bios_path[512];
  // Preparation job.
  bool8 job_running;
  float job_progress;  // -1 unknown
  float job_pulse;
  char job_title[128];
  char job_message[256];
  char status_text[256];
  // Netplay: names, addresses, the status line and the match settings.
  char lobby_url[256];
  char host_lobby_name[96];
  char host_port[16];
  char host_address[64];     // "Detecting..." until first filled, "Unavailable" when none
  char preferred_address[64];
  int32_t address_candidate_count;  // 0..8
  NetplayAddressCandidate address_candidates[8];
  char host_password[64];
  char host_name_error[128];
  bool8 host_lan;  // the room to be hosted is a LAN / Direct IP room
  char direct_host[64];
  char direct_port[16];
  char join_password[64];
  int32_t input_delay;       // frames, starts at 6
  int32_t input_prediction;  // frames, starts at 10
  int32_t selected_lobby;    // -1 none
  int32_t host_max_players;
  int32_t lobby_room_size;
  bool8 rollback;
  bool8 connect_requested;
  bool8 lobby_is_lan;
  char lan_room_address[96];
  char lobby_status[160];
  // The lobby: the match settings as the room has them, its windows and the
  // room panel's addresses.
  bool8 manual_input_delay;
  bool8 manual_input_prediction;
  bool8 lobby_flag_a;  // mirrored from the room
  bool8 lobby_flag_b;
  bool8 lobby_settings_open;  // the "Lobby Settings" window is requested
  bool8 lobby_mods_open;      // the "Lobby Mods" window is requested
  bool8 public_address_fetched;
  char public_address[64];
  char match_relay[200];
  char name_edit[64];
  char name_error[128];
  bool8 name_prompted;  // the server browser opened the name modal once
  bool8 match_found_shown;
  // Gamepads assigned to players.
  int32_t pad_instance[8];  // SDL joystick instance id; 0 counts as no pad
  char pad_name[8][64];
  // Binding capture.
  bool8 capture_active;
  int32_t capture_button;
  bool8 capture_pad;
  bool8 map_all_active;
  bool8 map_all_pad;
  int32_t map_all_step;
  bool8 capture_assist;
  bool8 capture_release_wait;
  bool8 capture_camera;
  bool8 capture_hotkey;
  int32_t capture_hotkey_row;
  int32_t capture_slot;  // 0 primary, 1 alternate key (N64: table slot)
  bool8 capture_mouse_ok;  // mouse buttons 1..5 may be bound
  int32_t camera_capture_index;  // NES camera action 0..11
  // NES light gun switches (shown by the controller page).
  bool8 nes_zapper_mouse;
  bool8 nes_zapper_crosshair;
  // Dialog requests: raised by the view that wants the dialog, lowered by it.
  bool8 bios_not_ready_popup;
  bool8 fmv_optimize_requested;
  bool8 skip_question_open;
  bool8 network_settings_open;
  bool8 join_password_open;
  bool8 join_direct_open;
  bool8 moderation_open;
  bool8 restore_question_open;
  bool8 host_modal_open;
  bool8 automatch_open;
  bool8 name_modal_open;
  // Binding labels.
  char key_labels[8][24][32];
  char pad_labels[8][24][32];
  char alt_labels[8][24][32];
  char hotkey_labels[20][32];
  char camera_text[12][32];  // NES camera keys
  // Netplay chats, reports and mode.
  int32_t net_mode;  // 1 LAN / Direct IP, 2 online
  char lobby_chat_input[256];
  uint32_t lobby_chat_seen;  // serial of the last lobby chat line scrolled to
  bool lobby_chat_focus;
  char server_chat_input[256];
  uint32_t server_chat_seen;
  bool server_chat_focus;
  bool8 report_open;  // the "Report Message" window is requested
  char report_message_id[40];
  char report_author[64];
  int32_t report_reason;  // 0..6
  char report_note[512];
  char report_error[160];
};

// Switches the page; every page switch goes through here. Entering a netplay
// page with netplay enabled switches the netplay mode on; going back to the
// dashboard switches it off.
void launcher_model_set_view(LauncherModel* model, LauncherView view);

// Reads a whole regular file into a new buffer (malloc, NUL after the bytes;
// the caller frees it): ini_read_file. False, and no buffer, when the file
// does not open, is not a regular file, or the read falls short.
bool lm_read_whole_file(const char* path, char** out, size_t* size);
// How lm_read_file_bounded ended.
enum class LmRead { ok, unreadable, too_large };
// Reads a whole regular file of at most `max` bytes into a new buffer
// (malloc; the caller frees it; a 0-byte file gives a 1-byte buffer). Folders,
// pipes and devices are unreadable; a larger file is not read at all.
LmRead lm_read_file_bounded(const char* path, uint64_t max, uint8_t** out, size_t* size);
// Both paths name one existing file (same device and inode).
bool lm_same_file(const char* a, const char* b);
// Copies a file through the safe store, so a failed copy leaves `to` as it
// was. True when the copy is in place.
bool lm_copy_file(const char* from, const char* to);
// The file opens for reading. A FIFO is opened without waiting for a writer.
bool lm_path_readable(const char* path);
// Opens a regular file for reading ("rb"); null for anything else (a FIFO,
// device or folder is never waited on or read) or when it does not open.
FILE* lm_open_regular_file(const char* path);
// Copies a text, cut to size - 1 and always terminated (null copies as empty).
void copy_str(char* dst, size_t size, const char* src);
// Appends formatted text when `dst` leaves room (length + 1 < size), cut to
// the space that remains.
void lm_appendf(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// lm_appendf with the size of a 640-byte requirement text.
void lm_appendf640(char* dst, const char* format, ...) __attribute__((format(printf, 2, 3)));
