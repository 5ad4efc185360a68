/*
 * Turns one run's configuration, saved settings and proposed content path into a filled
 * LauncherModel. launcher_model_init clears the model and calls the helpers in a fixed order,
 * because later ones read what earlier ones wrote: tables and counts first, then settings forced
 * into the ranges those allow, then the profile, which limits players, pad types and display
 * values. Content and BIOS follow, and the wizard decision comes near the end since it reads their
 * results. The settings are copied by value, but the configuration's texts and tables are held as
 * pointers, so they must outlive the model.
 */
#include "launcher/shell/model_init.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/setup_model.h"

// The extern declaration in the header gives this const array external linkage; without it the
// array would be private to this file. fill_binding_labels reads it by button index, so the order
// matters.
const char* const kP1Defaults[12] = {"Up", "Down", "Left", "Right", "X", "Z", "S", "A", "D", "C", "Enter", "RShift"};

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Folds any nonzero value to exactly 1, so 2 and -1 both give 1 and later code may compare flags
// with 1.
bool8 flag(int32_t v) { return v != 0 ? 1 : 0; }
int32_t bit(int32_t v) { return v != 0 ? 1 : 0; }
bool empty(const char* text) { return !text || !text[0]; }

// For settings whose legal values have gaps, where a clamp could leave a value between two
// choices.
bool one_of(int32_t v, std::initializer_list<int32_t> allowed) {
  for (int32_t a : allowed)
    if (a == v) return true;
  return false;
}

// A null table or a count below 1 gives false, so callers that go on to use values[0] must check
// the table first.
bool in_table(int32_t v, const int32_t* values, int32_t count) {
  for (int32_t i = 0; values && i < count; ++i)
    if (values[i] == v) return true;
  return false;
}

// Step 2.
void copy_identity(LauncherModel* m, const LauncherConfig* c) {
  // Only title, region and media_noun get a fallback text here. The other texts are passed on as
  // they are and may be null, so their readers have to allow for that.
  m->title = c->title ? c->title : "Unknown Game";
  m->region = c->region ? c->region : "";
  m->platform_label = c->platform_label;
  m->rom_sidecar_name = c->rom_sidecar_name;
  m->media_noun = c->media_noun ? c->media_noun : "ROM";
  m->has_msu1 = flag(c->has_msu1);
  m->msu1_patch_prompt = c->msu1_patch_prompt;
  m->msu1_patch_path = c->msu1_patch_path;
  m->save_path = c->save_path;
  // Tests the pointer and not the text: an empty but non-null save path still counts as present.
  m->has_save_path = c->save_path != nullptr;
  m->password_text_path = c->password_text_path;
  m->password_label_alt = c->password_label_alt;
  m->password_record_path = c->password_record_path;
  m->password_label = c->password_label;
  m->password_file_min_size = c->password_file_min_size;
  m->password_record_offset = c->password_record_offset;
  m->has_solar_sensor = flag(c->has_solar_sensor);
  m->game_running = flag(c->game_running);
  m->has_launcher_hotkey = flag(c->has_launcher_hotkey);
  m->has_integer_scaling = flag(c->has_integer_scaling);
  m->has_hd_textures = flag(c->has_hd_textures);
  m->has_pad_type = flag(c->has_pad_type);
  m->pad_type_from_profile = flag(c->pad_type_from_profile);
  m->hide_controller_panel = flag(c->has_transfer_pak);  // the pak panel takes its place
  m->has_window_size = flag(c->has_window_size);
  m->has_renderer_choice = flag(c->has_renderer_choice);
  m->has_internal_resolution = flag(c->has_internal_resolution);
  m->has_antialiasing = flag(c->has_antialiasing);
  m->has_texture_filter = flag(c->has_texture_filter);
  m->has_fmv_filter = flag(c->has_fmv_filter);
  m->has_screen_model = flag(c->has_screen_model);
  m->has_scanlines = flag(c->has_scanlines);
  m->has_frame_interpolation = flag(c->has_frame_interpolation);
  m->has_spu_quality = flag(c->has_spu_quality);
  m->has_rewind = flag(c->has_rewind);
  m->has_vsync_mode = flag(c->has_vsync_mode);
  m->has_vrr = flag(c->has_vrr);
  m->has_skip_fmv = flag(c->has_skip_fmv);
  m->bios_needed = flag(c->bios_needed);
  m->bios_name = c->bios_name;
  m->has_deadzone = flag(c->has_deadzone);
  m->nickname_supported = flag(c->nickname_supported);
  // The note is dropped when nicknames are not supported, so a non-null note implies the feature.
  m->nickname_note = c->nickname_supported ? c->nickname_note : nullptr;
  m->has_render_threads = flag(c->has_render_threads);
  m->no_smooth_motion = flag(c->no_smooth_motion);
  m->no_linear_filter_row = flag(c->no_linear_filter_row);
  m->hide_binding_table = flag(c->hide_binding_table);
  m->has_keyboard_mouse = flag(c->has_keyboard_mouse);
  m->has_gyro = flag(c->has_gyro);
  m->has_zapper = flag(c->has_zapper);
  m->has_scaling_filter = flag(c->has_scaling_filter);
  m->has_affine_filter = flag(c->has_affine_filter);
  m->has_frame_blend = flag(c->has_frame_blend);
  m->has_run_ahead = flag(c->has_run_ahead);
  m->has_shader = flag(c->has_shader);
  m->has_rom_patch = flag(c->has_rom_patch);
  m->patch_cache_dir = c->patch_cache_dir;
  m->expected_patched_sha1 = c->expected_patched_sha1;
  m->aspect_experimental = flag(c->aspect_experimental);
  m->aspect_row_label = c->aspect_row_label;
  m->aspect_tooltip = c->aspect_tooltip;
  m->aspect_locked_in_fullscreen = flag(c->aspect_locked_in_fullscreen);
  m->has_assist_controls = flag(c->has_assist_controls);
  m->assist_description = c->assist_description;
  m->has_virtual_stylus = flag(c->has_virtual_stylus);
  m->assist_bindings = flag(c->assist_bindings);
  m->credits_text = c->credits_text;
  m->boxart_path = c->boxart_path;
}

// Steps 4 and 5.
void copy_tables(LauncherModel* m, const LauncherConfig* c) {
  m->rom_crc32 = c->rom_crc32;
  m->has_rom_crc32 = c->has_rom_crc32;
  m->rom_sha256_list = c->rom_sha256_list;
  m->rom_sha256_count = c->rom_sha256_count;
  m->rom_sha1_texts = c->rom_sha1_texts;
  m->rom_sha1_count = c->rom_sha1_count;
  // List and count are taken together or not at all; otherwise both keep the zeros from the
  // memset. The same holds for the texture filter, content and BIOS pattern tables below.
  if (c->known_dumps && c->known_dump_count >= 1) {
    m->known_dumps = c->known_dumps;
    m->known_dump_count = c->known_dump_count;
  }
  m->rom_help_note = c->rom_help_note;
  m->rom_describe = c->rom_describe;
  m->rom_describe_user_data = c->rom_describe_user_data;
  m->content_max_bytes = c->content_max_bytes;

  m->default_pad_type = clamp(c->default_pad_type, 0, 2);
  m->aspect_choice_bits = c->aspect_choice_bits;
  // All three parts are required, so a non-null texture_filter_values has at least one entry.
  // clamp_display relies on that when it falls back to entry 0.
  if (c->texture_filter_labels && c->texture_filter_values && c->texture_filter_count > 0) {
    m->texture_filter_labels = c->texture_filter_labels;
    m->texture_filter_values = c->texture_filter_values;
    m->texture_filter_count = c->texture_filter_count;
  }
  if (c->content_patterns && c->content_pattern_count > 0) {
    m->content_patterns = c->content_patterns;
    m->content_pattern_count = c->content_pattern_count;
    m->content_filter_label = c->content_filter_label;
  }
  if (c->bios_patterns && c->bios_pattern_count > 0) {
    m->bios_patterns = c->bios_patterns;
    m->bios_pattern_count = c->bios_pattern_count;
    m->bios_filter_label = c->bios_filter_label;
  }
  m->language_labels = c->language_labels;
  // A count without labels becomes 0, so the count alone tells whether there is anything to choose
  // from. The aspect, layout and audio device lists follow the same rule.
  m->language_count = c->language_labels ? c->language_count : 0;
  m->aspect_labels = c->aspect_labels;
  m->aspect_count = c->aspect_labels ? c->aspect_count : 0;
  m->display_layout_labels = c->display_layout_labels;
  m->display_layout_count = c->display_layout_labels ? c->display_layout_count : 0;
  m->audio_devices = c->audio_devices;
  m->audio_device_count = c->audio_devices ? c->audio_device_count : 0;
  m->renderer_labels = c->renderer_labels;
  // Unlike the lists above, this count is copied unchanged even without labels; choose_renderer
  // checks it against whichever table is present.
  m->renderer_count = c->renderer_count;
  m->renderer_names = c->renderer_names;
  m->renderer_note = c->renderer_note;
  m->internal_scale_labels = c->internal_scale_labels;
  m->internal_scale_values = c->internal_scale_values;
  m->internal_scale_count = c->internal_scale_count;
  m->internal_scale_note = c->internal_scale_note;
  m->assist_binding_names = c->assist_binding_names;
  // The limit of 8 bounds the loop over the assist key and pad arrays in normalise_settings.
  m->assist_binding_count = clamp(c->assist_binding_count, 0, 8);
  // The configuration counts from 1 and the model from 0, with -1 for no default. With 5 bindings,
  // 3 becomes 2, while 0 and 6 both become -1. The clamped count on the line above has to be set
  // first.
  m->assist_default_index = c->assist_default_index >= 1 && c->assist_default_index <= m->assist_binding_count
                                ? c->assist_default_index - 1
                                : -1;
  // A missing minimum (below 1) becomes 2, though an explicit 1 is kept. The maximum is then
  // raised to the minimum if it lies below: minimum 3 with maximum 2 gives 3 for both.
  m->ff_speed_min = c->ff_speed_min < 1 ? 2 : c->ff_speed_min;
  m->ff_speed_max = c->ff_speed_max > m->ff_speed_min ? c->ff_speed_max : m->ff_speed_min;
  // A scale outside 1 to 1000 becomes 1, so the divisor is never zero.
  m->ff_speed_divisor = c->fast_forward_scale >= 1 && c->fast_forward_scale <= 1000 ? c->fast_forward_scale : 1;
  m->pak_count = clamp(c->pak_count, 0, 4);
  m->tpak_inspect = c->tpak_inspect;
  m->disc_identify = c->disc_identify;
  m->sbi_convert = c->sbi_convert;
  m->memcard_inspect = c->memcard_inspect;
  m->bios_check = c->bios_check;
  m->bios_check_ex = c->bios_check_ex;
  m->bios_user_data = c->bios_user_data;
  m->host_persists_setup = flag(c->host_persists_setup);
  m->persist_setup = c->persist_setup;
  m->persist_discs = c->persist_discs;
  m->persist_user_data = c->persist_user_data;
  m->pgo_optimize = c->pgo_optimize;
  m->fmv_timing_optimize = c->fmv_timing_optimize;
  m->pgo_message = c->pgo_message;
  m->fmv_optimize_complete_message = c->fmv_optimize_complete_message;
  m->fmv_timing_message = c->fmv_timing_message;
  m->fmv_timing_applied_message = c->fmv_timing_applied_message;
  m->host_netplay_hook = c->host_netplay_hook;
  m->card_service = c->card_service;
  m->mod_provider = c->mod_provider;
  // Without labels the view count stays 0, which later makes launcher_model_init reset a saved
  // view index to 0.
  if (c->netplay_view_labels) {
    m->netplay_view_labels = c->netplay_view_labels;
    m->netplay_view_count = clamp(c->netplay_view_count, 0, 16);
  }
  // Enabled requires the callback table as well, so code that sees netplay_enabled set may count
  // on a non-null netplay_callbacks.
  m->netplay_enabled = c->netplay_enabled && c->netplay_callbacks ? 1 : 0;
  m->netplay_callbacks = c->netplay_callbacks;
}

// Step 6: the leading entries with a default path, at most 8.
void copy_disc_set(LauncherModel* m, const LauncherConfig* c) {
  // Counting stops at the first entry without a default path, even if later ones have one: paths
  // in entries 0, 1 and 3 give a count of 2. This keeps disc indexes equal to positions in the
  // configuration's list.
  int32_t n = 0;
  const int32_t limit = clamp(c->disc_list_count, 0, 8);
  while (c->disc_list && n < limit && !empty(c->disc_list[n].default_path)) ++n;
  m->disc_count = n;
  m->disc_list = n > 0 ? c->disc_list : nullptr;
}

// Step 7.
void copy_setup_block(LauncherModel* m, const LauncherConfig* c) {
  // Without a set-up block everything below keeps the null and zero values from the memset, and
  // decide_wizard leaves at once.
  m->setup_present = flag(c->setup_present);
  if (!m->setup_present) return;
  m->disc_prepare = c->disc_prepare;
  m->disc_prepare_progress = c->disc_prepare_progress;
  m->bios_prepare = c->bios_prepare;
  m->bios_prepare_title = c->bios_prepare_title;
  m->bios_prepare_help = c->bios_prepare_help;
  m->bios_prepare_button = c->bios_prepare_button;
  m->bios_prepare_message = c->bios_prepare_message;
  m->bios_ready_message = c->bios_ready_message;
  m->rebuild = c->rebuild;
  m->disc_prepare_button = c->disc_prepare_button;
  m->disc_prepare_help = c->disc_prepare_help;
  m->disc_prepare_step_title = c->disc_prepare_step_title;
  m->disc_prepare_message = c->disc_prepare_message;
  m->disc_ready_message = c->disc_ready_message;
  m->building_message = c->building_message;
  m->build_complete_message = c->build_complete_message;
  m->disc_prepare_uses_selection = flag(c->disc_prepare_uses_selection);
  m->auto_build_after_disc = flag(c->auto_build_after_disc);
  m->restart_after_build = flag(c->restart_after_build);
  m->wizard_after_job = flag(c->wizard_after_job);
  m->toolchain_present = flag(c->toolchain_present);
  m->toolchain_ready = c->toolchain_ready;
  m->toolchain_ensure = c->toolchain_ensure;
  m->toolchain_version = c->toolchain_version;
}

// Steps 10 to 16: settings the launcher cannot offer become ones it can.
void normalise_settings(LauncherModel* m, const LauncherConfig* c) {
  // A reference to the model's own copy, so the fixes below do not reach the caller's settings.
  LauncherSettings& s = m->settings;
  // An unlisted value falls back to a fixed choice and not to the nearest one: a depth of 190
  // becomes 50, not 200.
  if (!one_of(s.rewind_depth, {50, 100, 150, 200})) s.rewind_depth = 50;
  // 30 is on the interval cycler and accepted by the runner: it stays.
  if (!one_of(s.rewind_interval, {1, 4, 8, 12, 15, 30})) s.rewind_interval = 15;

  // A patch can stay enabled only if the feature exists and a path is stored. Without the feature
  // the stored path is wiped too.
  if (!m->has_rom_patch) {
    s.rom_patch_enabled = 0;
    s.rom_patch_path[0] = 0;
  } else if (!s.rom_patch_path[0]) {
    s.rom_patch_enabled = 0;
  }
  // These three start empty in each run, so values saved by an earlier run are not carried over.
  s.patched_from_path[0] = 0;
  s.patched_sha1[0] = 0;
  s.patched_crc32[0] = 0;
  s.assist_option = bit(s.assist_option);

  // The minimum is at least 1 after copy_tables, and the maximum is not below it, so the two steps
  // cannot undo each other. With limits 2 and 8, 0 becomes 2 and 12 becomes 8.
  if (s.ff_speed < 1 || s.ff_speed < m->ff_speed_min) s.ff_speed = m->ff_speed_min;
  if (s.ff_speed > m->ff_speed_max) s.ff_speed = m->ff_speed_max;
  // Both default tables must be present or neither is used. The copies take the full size of the
  // model's arrays, not just assist_binding_count entries, so the configuration's tables must be
  // at least that long.
  if (c->assist_key_defaults && c->assist_pad_defaults) {
    std::memcpy(m->assist_key_defaults, c->assist_key_defaults, sizeof m->assist_key_defaults);
    std::memcpy(m->assist_pad_defaults, c->assist_pad_defaults, sizeof m->assist_pad_defaults);
    for (int32_t i = 0; i < m->assist_binding_count; ++i) {
      // Zero means no binding was stored, so it is filled with the default. A binding saved as 0
      // therefore comes back as the default at the next start.
      if (s.assist_keys[i] == 0) s.assist_keys[i] = m->assist_key_defaults[i];
      if (s.assist_pads[i] == 0) s.assist_pads[i] = m->assist_pad_defaults[i];
    }
  } else {
    // With no defaults supplied, the bindings saved at start-up serve as the defaults.
    std::memcpy(m->assist_key_defaults, s.assist_keys, sizeof m->assist_key_defaults);
    std::memcpy(m->assist_pad_defaults, s.assist_pads, sizeof m->assist_pad_defaults);
  }

  // Linear and sharp filtering exclude each other, and linear wins: if both are stored as 1, sharp
  // becomes 0.
  if (m->has_scaling_filter) {
    s.linear_filter = bit(s.linear_filter);
    if (s.linear_filter == 1)
      s.sharp_filter = 0;
    else
      s.sharp_filter = bit(s.sharp_filter);
  }
  if (m->has_frame_blend) s.frame_blend = bit(s.frame_blend);
  if (m->has_run_ahead) s.run_ahead = clamp(s.run_ahead, 0, 4);

  // 14. Netplay.
  std::memset(&s.netplay_launch, 0, sizeof s.netplay_launch);
  // Taken from the configuration and tested only for null, so the name and lobby address are
  // fetched even when netplay is not enabled.
  VantorLauncherCNetplayCallbacks* np = c->netplay_callbacks;
  if (!s.netplay_name[0] && np && np->default_player_name)
    copy_str(s.netplay_name, sizeof s.netplay_name, np->default_player_name(np->user_data));
  // Copied after the default name has been filled in, so the edit field and the setting start out
  // equal.
  copy_str(m->name_edit, sizeof m->name_edit, s.netplay_name);
  if (np && np->get_lobby_url) copy_str(m->lobby_url, sizeof m->lobby_url, np->get_lobby_url(np->user_data));
  // Without a player name the lobby name stays empty from the memset, which avoids a text like "'s
  // Lobby".
  if (s.netplay_name[0]) std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby", s.netplay_name);
  copy_str(m->host_port, sizeof m->host_port, "7777");
  copy_str(m->host_address, sizeof m->host_address, "Detecting...");
  copy_str(m->direct_host, sizeof m->direct_host, "127.0.0.1");
  copy_str(m->direct_port, sizeof m->direct_port, "7777");
  // Starting values. launcher_model_init may later replace rollback and input_delay with what the
  // netplay callbacks report, so this has to run before those calls.
  m->input_delay = 6;
  m->input_prediction = 10;
  m->selected_lobby = -1;
  m->rollback = 1;

  // 15, 16.
  if (c->default_settings) {
    // Copied by value and exactly as supplied; the range fixes made to the working settings are
    // not applied to these defaults.
    m->default_settings = *c->default_settings;
    m->has_default_settings = 1;
  }
  m->settings_file_supported = launcher_settings_supported(c) ? 1 : 0;
  if (!m->aspect_locked_in_fullscreen) s.aspect_lock = 0;
  for (int32_t& enabled : s.memcard_enabled) enabled = enabled >= 0 ? 1 : 0;
}

// Step 17.
const SystemProfile* choose_profile(const LauncherConfig* c) {
  // Rows are tried in order and the first match wins. Several labels may lead to one profile, as
  // the four that use kSystemProfileNes do.
  struct Row {
    const char* label;
    const SystemProfile* profile;
  };
  static const Row kRows[] = {
      {"PLAYSTATION", &kSystemProfilePsx},
      {"SUPER NINTENDO", &kSystemProfileSnes},
      {"NINTENDO 64", &kSystemProfileN64},
      {"DURAVUR", &kSystemProfileDuravur},
      {"GAME BOY ADVANCE", &kSystemProfileGba},
      {"NINTENDO ENTERTAINMENT SYSTEM", &kSystemProfileNes},
      {"NINTENDO", &kSystemProfileNes},
      {"FAMICOM", &kSystemProfileNes},
      {"FAMICOM DISK SYSTEM", &kSystemProfileNes},
      {"GAME BOY COLOR", &kSystemProfileGbc},
      {"GAME BOY", &kSystemProfileGb},
      {"NINTENDO DS", &kSystemProfileNds},
      {"MASTER SYSTEM", &kSystemProfile_smsgg},
      {"VIRTUAL BOY", &kSystemProfile_vb},
  };
  if (!empty(c->platform_label))
    for (const Row& row : kRows)
      if (lps_streq_ci(c->platform_label, row.label)) return row.profile;
  // Reached with an empty or unlisted label. One feature from this list is enough for the
  // PlayStation profile, otherwise the Super Nintendo one is used. The result is therefore never
  // null, and launcher_model_init reads max_players from it without a check.
  const bool psx_like = c->has_pad_type || c->has_window_size || c->has_renderer_choice || c->bios_needed ||
                        c->has_internal_resolution;
  return psx_like ? &kSystemProfilePsx : &kSystemProfileSnes;
}

// Step 19.
void normalise_pad_types(LauncherModel* m) {
  // Without a pad type choice the stored values are left alone.
  if (!m->has_pad_type) return;
  const SystemProfile* p = m->profile;
  for (int i = 0; i < 8; ++i) {
    // Despite its name, this field holds a pad type number and not a yes or no.
    int32_t& type = m->settings.six_button[i];
    if (!m->pad_type_from_profile) {
      // When types do not come from the profile, all eight players get the configured default and
      // their saved types are overwritten.
      type = m->default_pad_type;
    } else if (p->pad_modes && p->pad_mode_count > 0) {
      // A saved type survives only if the profile lists its value; otherwise the profile's first
      // mode replaces it.
      bool known = false;
      for (int32_t k = 0; k < p->pad_mode_count; ++k) known = known || p->pad_modes[k].value == type;
      if (!known) type = p->pad_modes[0].value;
    } else {
      // For a profile without a mode list. The second test overrides the first: a type of 0 with
      // source 1 becomes 1 and then 2.
      if (type == 0) type = 1;
      if (m->settings.source[i] == 1) type = 2;
    }
  }
}

// Step 21.
void clamp_display(LauncherModel* m) {
  // Needs the copied counts and the chosen profile, since several upper limits below come from
  // them.
  LauncherSettings& s = m->settings;
  // A label list takes precedence over the choice bits; with neither, the saved aspect is left
  // unchanged.
  if (m->aspect_labels && m->aspect_count > 0) {
    s.display_aspect = clamp(s.display_aspect, 0, m->aspect_count - 1);
  } else if (m->aspect_choice_bits != 0) {
    const int32_t v = s.display_aspect;
    if (v < 1) {
      s.display_aspect = 0;
    } else {
      // Bit n of aspect_choice_bits allows choice n. Anything above 2 is treated as 2, and a
      // choice that is not allowed steps down. With bits 2 (only bit 1 set), a saved 3 becomes 2,
      // which is not allowed, and then 1. With bits 4, a saved 1 is not allowed and becomes 0.
      const int32_t wanted = v < 2 ? v : 2;
      if (m->aspect_choice_bits & (1 << wanted))
        s.display_aspect = wanted;
      else if ((m->aspect_choice_bits & 2) && v != 1)
        s.display_aspect = 1;
      else
        s.display_aspect = 0;
    }
  }
  // No layouts means 0, which also keeps the upper limit of the clamp from becoming -1.
  s.display_layout = m->display_layout_count > 0 ? clamp(s.display_layout, 0, m->display_layout_count - 1) : 0;
  if (m->has_window_size && !one_of(s.window_width, {960, 1280, 1600, 1920})) s.window_width = 960;
  if (m->has_internal_resolution) {
    s.supersampling = s.supersampling == 0 ? 1 : clamp(s.supersampling, 1, 4);
    // The setting stores a value from the table, not a position in it, so membership is tested and
    // the first entry is the fallback.
    if (m->internal_scale_values && m->internal_scale_count > 0 &&
        !in_table(s.internal_scale, m->internal_scale_values, m->internal_scale_count))
      s.internal_scale = m->internal_scale_values[0];
  }
  if (m->has_screen_model) {
    // The profile decides how many screen kinds there are; without a number from it, 4 are assumed
    // and the range is 0 to 3.
    const int32_t n = m->profile && m->profile->screen_kind_count > 0 ? m->profile->screen_kind_count : 4;
    s.screen_model = clamp(s.screen_model, 0, n - 1);
  }
  if (m->has_texture_filter) {
    // With a table the setting must be one of its values; without one it is a plain on or off.
    if (m->texture_filter_values) {
      if (!in_table(s.texture_filter, m->texture_filter_values, m->texture_filter_count))
        s.texture_filter = m->texture_filter_values[0];
    } else {
      s.texture_filter = bit(s.texture_filter);
    }
  }
  if (m->has_fmv_filter && (s.fmv_filter < 1 || s.fmv_filter > 4)) s.fmv_filter = 4;
  if (m->has_frame_interpolation && !one_of(s.interp_fps, {0, 90, 120, 144, 165, 240})) s.interp_fps = 0;
  // Mode 4 is legal only with variable refresh rate. A saved 4 on a set-up without it becomes 1,
  // not 3.
  if (m->has_vsync_mode && (s.vsync_mode < 1 || s.vsync_mode > (m->has_vrr ? 4 : 3))) s.vsync_mode = 1;
  if (m->language_labels && m->language_count > 0) s.language = clamp(s.language, 0, m->language_count - 1);
  if (m->has_deadzone) {
    // The integer division rounds down to a multiple of 5 before the clamp: 17 becomes 15, and 63
    // becomes 60 and then 50. Both entries take the first one's value, so a differing second value
    // is lost.
    const int32_t d = clamp(s.deadzone[0] / 5 * 5, 0, 50);
    s.deadzone[0] = s.deadzone[1] = d;
  }
  if (m->has_keyboard_mouse) {
    // A sensitivity of zero or less marks the mouse settings as not yet filled in, so the whole
    // group gets defaults, including player 1's source. Storing 0 as a real sensitivity would
    // therefore reset the buttons and axes as well.
    if (s.mouse_sensitivity <= 0.0f) {
      s.source[0] = 1;
      s.mouse_enabled = 1;
      s.mouse_sensitivity = 0.06f;
      s.mouse_invert_x = 0;
      s.mouse_invert_y = 1;
      s.mouse_button_map[0] = 0;
      s.mouse_button_map[1] = 2;
      s.mouse_button_map[2] = -1;
    } else {
      s.mouse_sensitivity = clampf(s.mouse_sensitivity, 0.01f, 0.5f);
    }
  }
  // Zero or less means unset and gives 1.0, while a small positive value is only raised: 0.1
  // becomes 0.25.
  if (m->has_gyro) s.gyro_sensitivity = s.gyro_sensitivity <= 0.0f ? 1.0f : clampf(s.gyro_sensitivity, 0.25f, 4.0f);
  // Zero means unset and gives 8; other values are clamped, so 40 becomes 16 and -3 becomes 1.
  if (m->profile && m->profile->has_widescreen_cells)
    s.widescreen_cells = s.widescreen_cells == 0 ? 8 : clamp(s.widescreen_cells, 1, 16);
}

// Step 22.
void choose_renderer(LauncherModel* m) {
  if (!m->has_renderer_choice) return;
  LauncherSettings& s = m->settings;
  // With stable names the saved name decides and the saved index is ignored. If the saved name now
  // stands at position 2, renderer becomes 2 whatever number was stored; an unknown or empty name
  // gives 0.
  if (m->renderer_names) {
    int32_t found = 0;
    if (s.renderer_name[0])
      for (int32_t i = 0; i < m->renderer_count; ++i)
        if (m->renderer_names[i] && std::strcmp(m->renderer_names[i], s.renderer_name) == 0) {
          found = i;
          break;
        }
    s.renderer = found;
    // Written back so that name and index agree after a fallback too.
    copy_str(s.renderer_name, sizeof s.renderer_name, m->renderer_count > 0 ? m->renderer_names[found] : nullptr);
  } else if (m->renderer_labels) {
    // Labels without a usable count leave just the choice between 0 and 1.
    if (m->renderer_count < 1) {
      s.renderer = bit(s.renderer);
    } else if (s.renderer < 0 || s.renderer >= m->renderer_count) {
      // Only an out-of-range index gets here. The first label containing "OpenGL" is preferred,
      // and entry 0 is used when there is none.
      s.renderer = 0;
      for (int32_t i = 0; i < m->renderer_count; ++i)
        if (m->renderer_labels[i] && std::strstr(m->renderer_labels[i], "OpenGL")) {
          s.renderer = i;
          break;
        }
    }
  } else {
    s.renderer = bit(s.renderer);
  }
}

// Step 23: the content to start with.
void choose_content(LauncherModel* m, const LauncherConfig* c, const char* rom_path) {
  char chosen[kLmPathSize];
  copy_str(chosen, sizeof chosen, rom_path);
  // A readable proposed path is kept, and locked content is kept even if unreadable. The lock is
  // read from the configuration because the model's rom_locked is copied only after this call.
  if (!c->rom_locked && !(chosen[0] && lm_path_readable(chosen))) {
    const char* name = empty(m->rom_sidecar_name) ? "rom.cfg" : m->rom_sidecar_name;
    char found[kLmPathSize];
    bool hit = lm_try_cached_rom_name(name, found);
    // The comparisons stop a cache file from being tried twice. With the name "disc.cfg" the order
    // is disc.cfg, then rom.cfg, and the third attempt is skipped.
    if (!hit && !lm_same_cache_name(name, "rom.cfg")) hit = lm_try_cached_rom_name("rom.cfg", found);
    if (!hit && !lm_same_cache_name(name, "disc.cfg")) hit = lm_try_cached_rom_name("disc.cfg", found);
    // Without a hit the proposed path stays as it was, possibly empty or unreadable, and is still
    // passed to launcher_model_set_rom.
    if (hit) copy_str(chosen, sizeof chosen, found);
  }
  launcher_model_set_rom(m, chosen);
}

// Step 27: whether the set-up wizard opens, and on which step.
void decide_wizard(LauncherModel* m, const LauncherConfig* c) {
  if (!m->setup_present) return;
  // Reads the content and BIOS results, so both must be settled before this call. A BIOS that
  // still has to be built does not open the wizard by itself.
  m->setup_wizard_open = !m->rom_selected || std::strcmp(m->rom_size_text, "--") == 0 ||
                                 (m->bios_needed && !m->bios_ok && !m->bios_needs_build) || c->setup_wizard_first
                             ? 1
                             : 0;
  if (!m->toolchain_present) {
    // With no toolchain in use it counts as installed, so tools_wanted below is false and the
    // wizard skips the tools step.
    m->toolchain_installed = 1;
  } else if (m->toolchain_ready && m->toolchain_ready()) {
    m->toolchain_installed = 1;
    if (m->toolchain_version) {
      // The callback fills these buffers. They start zeroed and their last byte is set to 0
      // afterwards, so the copies below end inside the buffer whatever was written.
      char installed[64] = {};
      char latest[64] = {};
      const int update = m->toolchain_version(installed, sizeof installed, latest, sizeof latest);
      installed[63] = latest[63] = 0;
      if (update) {
        m->toolchain_update_available = 1;
        copy_str(m->toolchain_installed_version, sizeof m->toolchain_installed_version, installed);
        copy_str(m->toolchain_latest_version, sizeof m->toolchain_latest_version, latest);
      } else {
        if (installed[0])
          copy_str(m->toolchain_installed_version, sizeof m->toolchain_installed_version, installed);
        if (latest[0]) copy_str(m->toolchain_latest_version, sizeof m->toolchain_latest_version, latest);
      }
    }
  } else if (c->toolchain_status) {
    // Kept as the job message while the tools are not ready. This works because
    // launcher_model_init cleared job_message before calling here.
    const char* status = c->toolchain_status();
    if (!empty(status)) copy_str(m->job_message, sizeof m->job_message, status);
  }
  const bool tools_wanted =
      !m->toolchain_installed || (m->toolchain_update_available && !m->toolchain_update_skipped);
  // Step 0 is chosen only when the wizard is open and tools are missing or out of date; in all
  // other cases it is step 1.
  m->setup_wizard_step = m->setup_wizard_open && tools_wanted ? 0 : 1;
}

// Step 28.
void fill_binding_labels(LauncherModel* m) {
  // At most 24 labels are written per player, and 12 when there is no profile.
  const int32_t buttons = m->profile ? clamp(m->profile->pad_button_count, 0, 24) : 12;
  for (int32_t b = 0; b < buttons; ++b) {
    // Buttons from index 12 on have no entry in kP1Defaults, so the test also keeps the read
    // inside that array. Player 2 and the alternative bindings start unbound.
    copy_str(m->key_labels[0][b], sizeof m->key_labels[0][b], b < 12 ? kP1Defaults[b] : "(unbound)");
    copy_str(m->key_labels[1][b], sizeof m->key_labels[1][b], "(unbound)");
    copy_str(m->alt_labels[0][b], sizeof m->alt_labels[0][b], "(unbound)");
    copy_str(m->alt_labels[1][b], sizeof m->alt_labels[1][b], "(unbound)");
  }
  for (auto& label : m->hotkey_labels) label[0] = 0;
}

}  // namespace

// A null model, settings or config returns silently with nothing changed. Neither `settings` nor
// `rom_path` may point into `model`, because the model is zeroed before they are read.
void launcher_model_init(LauncherModel* model, const LauncherSettings* settings, const LauncherConfig* config,
                         const char* rom_path) {
  if (!model || !settings || !config) return;
  const LauncherConfig* c = config;
  // 1.
  std::memset(model, 0, sizeof *model);
  // 2 to 7.
  copy_identity(model, c);
  // Zero means not given and becomes 2, other values are held to 1 to 8. The profile's own maximum
  // is applied further down, once the profile is known.
  model->players = c->players == 0 ? 2 : clamp(c->players, 1, 8);
  copy_tables(model, c);
  copy_disc_set(model, c);
  copy_setup_block(model, c);
  // 8, 9.
  model->settings = *settings;
  // Needs the view count from copy_tables; with a count of 0 any stored index from 0 up is reset
  // to 0.
  if (model->settings.netplay_view_index >= model->netplay_view_count) model->settings.netplay_view_index = 0;
  // The saved disc number counts from 1 and the index from 0. With two discs, 3 becomes index 1
  // and 0 becomes index 0; with no discs the index is -1.
  model->disc_index = model->disc_count == 0 ? -1 : clamp(model->settings.disc_number - 1, 0, model->disc_count - 1);
  // 10 to 16.
  normalise_settings(model, c);
  // 17, 18.
  model->profile = choose_profile(c);
  model->players = model->players < 1 ? 1 : model->players > model->profile->max_players ? model->profile->max_players
                                                                                          : model->players;
  model->host_max_players = launcher_model_netplay_room_max_players(model, 0);
  VantorLauncherCNetplayCallbacks* np = c->netplay_callbacks;
  if (np && np->rollback_default_for) {
    const int answer = np->rollback_default_for(np->user_data, model->host_max_players);
    // A negative answer expresses no preference and keeps the 1 that normalise_settings stored.
    if (answer >= 0) model->rollback = answer != 0 ? 1 : 0;
  }
  // 19 to 22.
  normalise_pad_types(model);
  for (int32_t port = 0; port < launcher_model_pak_ports(model); ++port) lm_inspect_tpak(model, port);
  clamp_display(model);
  choose_renderer(model);
  // 23, 24.
  choose_content(model, c, rom_path);
  model->rom_locked = flag(c->rom_locked);
  model->artwork_root = c->artwork_root;
  model->quick_mods_enabled = flag(c->quick_mods_enabled);
  launcher_model_password_reload(model);
  lm_inspect_memcard(model, 0);
  lm_inspect_memcard(model, 1);
  // 25. Transient state starts clean.
  model->setup_wizard_open = 0;
  // This reset has to stay ahead of the netplay start and decide_wizard, which set the view,
  // wizard step, toolchain flags and job message again; run later, it would wipe their results.
  model->setup_wizard_step = 1;
  model->toolchain_installed = model->toolchain_update_available = model->toolchain_update_skipped = 0;
  model->toolchain_auto_download = 1;
  model->view = 0;
  model->action = 0;
  model->capture_player = 0;
  model->job_running = 0;
  model->bios_confirm_open = 0;
  model->job_title[0] = 0;
  model->job_message[0] = 0;
  model->status_text[0] = 0;
  model->job_pulse = 0.0f;
  model->job_progress = -1.0f;
  // With the callbacks nulled, later code can test the pointer alone without asking for
  // toolchain_present too.
  if (!model->toolchain_present) {
    model->toolchain_ready = nullptr;
    model->toolchain_ensure = nullptr;
    model->toolchain_version = nullptr;
  }
  // decide_wizard tests bios_ok and bios_needs_build, so the BIOS status is refreshed before it.
  launcher_model_refresh_bios_status(model);
  // 26. Netplay start.
  if (c->open_netplay_first && model->netplay_enabled) {
    launcher_model_set_view(model, LauncherView::netplay);
    model->connect_requested = 1;
  }
  // When the runner is already in a lobby, its live rollback and delay replace the defaults chosen
  // above.
  if (np && np->in_lobby && np->in_lobby(np->user_data)) {
    copy_str(model->lan_room_address, sizeof model->lan_room_address, c->lobby_address);
    // A non-empty lobby address is what marks the lobby as a LAN one.
    model->lobby_is_lan = model->lan_room_address[0] ? 1 : 0;
    if (np->get_rollback) model->rollback = np->get_rollback(np->user_data) ? 1 : 0;
    if (np->get_input_delay) {
      const int size = np->get_input_delay(np->user_data);
      // Delays below 2 are replaced by the default: 1 becomes 6, while 2 stays 2.
      model->input_delay = size < 2 ? 6 : size;
    }
  } else {
    model->lobby_is_lan = 0;
    model->lan_room_address[0] = 0;
  }
  // 27, 28.
  decide_wizard(model, c);
  fill_binding_labels(model);
}
