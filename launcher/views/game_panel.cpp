// The panel registry, the dashboard, and the game panel with its save row.
#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/cards/save_panel.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/desktop_picker.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/rom_patch.h"
#include "launcher/views/artwork_gallery.h"
#include "launcher/views/display_controls.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/input_views.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/system_panels.h"
#include "launcher/views/toolkit.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

// Starts with null entries, and the panel wrappers below test an entry before calling it. Until
// the input views fill the table, those panels draw nothing and the Transfer Pak row counts as
// unavailable.
LauncherInputViews g_input_views{};
// Height of the dashboard's window, stored by draw_dashboard before it draws any panel.
// draw_game_panel works out the height of the art from it.
float g_game_visible_h = 0;
// Registry draw functions take only the model and the theme, so the layout passes its choice
// through this global. draw_dashboard sets it before the game panel is drawn, and panel_game_draw
// reads it.
bool g_game_fill_h = false;
// Raised just around the save panel's draw call in the layout for more than two ports, and lowered
// right after it, so other layouts see false.
bool g_save_fill_h = false;

namespace {

// The controller panel and its configuration page are drawn by the input
// views through their table (launcher/views/input_views.h).
void panel_controller_draw(LauncherModel* m, const LauncherTheme* th) {
  if (g_input_views.controller_panel) g_input_views.controller_panel(m, th);
}
void panel_controller_config_draw(LauncherModel* m, const LauncherTheme* th) {
  if (g_input_views.controller_page) g_input_views.controller_page(m, th);
}
// The Transfer Pak panel, drawn by the input views through their table.
bool avail_tpak_row(const LauncherModel* m) { return g_input_views.tpak_available && g_input_views.tpak_available(m); }
void panel_tpak_row(LauncherModel* m, const LauncherTheme* th) {
  if (g_input_views.tpak_panel) g_input_views.tpak_panel(m, th);
}

// A missing or empty noun falls back to "ROM", so labels built from the result always have a word
// in them.
const char* noun_of(const LauncherModel* m) { return m->media_noun && m->media_noun[0] ? m->media_noun : "ROM"; }

void spacing_gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

// The password editor lives for the process, so it survives page switches.
bool s_pw_editing = false;
// Working copy of the password, at most 127 characters. The model's text stays as it was until
// Save, and Cancel just leaves this copy behind.
char s_pw_edit[128];

}  // namespace

// The other consoles' video and audio panels are not part of this program:
// their rows draw nothing here. The console-nickname panel "identity" is in
// launcher/netplay, the Transfer Pak panel with the input views in
// launcher/binds, the save panel with its memory-card slots in launcher/cards;
// the input, system, solar and hotkeys panels are in system_panels.cpp.
const PanelEntry kPanelRegistry[] = {
    {"game", 0, 0, nullptr, panel_game_draw},
    {"controller", 0, 1, nullptr, panel_controller_draw},
    {"identity", 0, 1, avail_identity, panel_identity_draw},
    {"save", 0, 2, avail_save, panel_save_draw},
    {"tpak", 0, 1, avail_tpak_row, panel_tpak_row},
    {"video", 1, 0, nullptr, panel_video_draw},
    {"audio", 1, 1, nullptr, panel_audio_draw},
    {"input", 1, 1, avail_input, panel_input_draw},
    {"system", 1, 1, avail_system, panel_system_draw},
    {"solar", 1, 1, avail_solar, panel_solar_draw},
    {"hotkeys", 1, 2, nullptr, panel_hotkeys_draw},
    {"controller_config", 2, 2, nullptr, panel_controller_config_draw},
    {nullptr, 0, 0, nullptr, nullptr},
};

// A panel is returned when three things hold: the profile's null-terminated list names it, the
// registry has an entry for it, and its avail test passes or is absent. Otherwise the result is
// nullptr, which callers take as "leave this panel out". The order of the ids in the list has no
// effect on the layout.
const PanelEntry* find_composed(const char* const* ids, const char* id, LauncherModel* model) {
  if (!ids || !id) return nullptr;
  bool listed = false;
  for (const char* const* p = ids; *p; ++p)
    if (std::strcmp(*p, id) == 0) listed = true;
  if (!listed) return nullptr;
  for (const PanelEntry* e = kPanelRegistry; e->id; ++e)
    if (std::strcmp(e->id, id) == 0) return (!e->avail || e->avail(model)) ? e : nullptr;
  return nullptr;
}

// Looks up the five panels once, then picks one of three layouts: a single column in a narrow
// window, two columns with the save panel at the lower right, or two columns without a save panel.
// The globals the panels read are set before the panels are drawn.
void draw_dashboard(LauncherModel* m, const LauncherTheme& th, int window_width) {
  g_game_visible_h = ImGui::GetWindowHeight();
  const char* const* list = m->profile ? m->profile->dashboard_panels : nullptr;
  if (!list) return;
  const PanelEntry* game = find_composed(list, "game", m);
  const PanelEntry* ctrl = find_composed(list, "controller", m);
  const PanelEntry* save = find_composed(list, "save", m);
  const PanelEntry* tpak = find_composed(list, "tpak", m);
  const PanelEntry* identity = find_composed(list, "identity", m);
  // Counterpart of begin_container: it ends the child first and then pops one style colour. Each
  // begin_container below needs exactly one call of it, or ImGui's stacks go out of balance.
  auto end_container = [] {
    imcompat::EndChild();
    ImGui::PopStyleColor();
  };
  // In one column the panels follow each other at their own height, so the game panel must not
  // fill the window. Spacing goes in front of every panel but the first one present, so absent
  // panels leave no hole.
  if (window_width < 820) {
    bool first = true;
    g_game_fill_h = false;
    for (const PanelEntry* e : {game, ctrl, tpak, identity, save}) {
      if (!e) continue;
      if (!first) ImGui::Spacing();
      first = false;
      e->draw(m, &th);
    }
    return;
  }
  const float gap = th.space_md;
  // The gap belongs to the panel after it, so an absent Transfer Pak or identity panel takes no
  // space.
  auto extras = [&] {
    for (const PanelEntry* e : {tpak, identity}) {
      if (!e) continue;
      spacing_gap(gap);
      e->draw(m, &th);
    }
  };
  if (save) {
    // Number of controller ports that decides the height of the right column. The "psx" profile
    // without a multitap is cut to two: 4 players give 2 ports there, and 4 with the multitap on.
    int ports = std::clamp(m->players, 1, 8);
    if (m->profile && std::strcmp(m->profile->id, "psx") == 0 && ports > 2 && !m->settings.multitap) ports = 2;
    // Measured before either column is begun, while it still means the full height left in the
    // dashboard.
    const float h = ImGui::GetContentRegionAvail().y;
    if (game) {
      g_game_fill_h = false;
      begin_container("dash_l", ImVec2(400, 0), imcompat::kChildAutoResizeY, 0);
      game->draw(m, &th);
      end_container();
      if (!ctrl) return;
      ImGui::SameLine(0, gap);
    } else if (!ctrl) {
      return;
    }
    // Up to two ports, the right column grows with its contents. With more, it gets a fixed height
    // and the controller panel scrolls in a child of its own, so that the save panel below stays
    // in view.
    if (ports <= 2) {
      begin_container("dash_r", ImVec2(0, 0), imcompat::kChildAutoResizeY, 0);
      if (ctrl) ctrl->draw(m, &th);
      extras();
      spacing_gap(gap);
      save->draw(m, &th);
      end_container();
    } else {
      begin_container("dash_r", ImVec2(0, std::max(h, 80.0f)), 0, ImGuiWindowFlags_NoScrollbar);
      // The controller part gets what is left after 300 pixels and one gap are held back for what
      // follows it, but at least 100. With 700 available and a gap of 12 it is 388 high; with 350
      // available the 38 left over is raised to 100.
      begin_container("dash_ctrl", ImVec2(0, std::max(100.0f, ImGui::GetContentRegionAvail().y - 300 - gap)), 0, 0);
      if (ctrl) ctrl->draw(m, &th);
      end_container();
      extras();
      spacing_gap(gap);
      g_save_fill_h = true;
      save->draw(m, &th);
      g_save_fill_h = false;
      end_container();
    }
    return;
  }
  if (game) {
    // With no save panel in the layout, the game panel takes the full height of its column instead
    // of fitting its contents.
    g_game_fill_h = true;
    begin_container("dash_l", ImVec2(400, 0), 0, 0);
    game->draw(m, &th);
    end_container();
    if (!ctrl) return;
    ImGui::SameLine(0, gap);
  }
  begin_container("dash_r", ImVec2(0, 0), 0, 0);
  if (ctrl) ctrl->draw(m, &th);
  extras();
  end_container();
}

// Verdict 0 with no file selected has a text of its own, such as "No ROM loaded". Every other
// state, including verdict 0 with a file selected, gets its headline from rom_verdict_headline.
void game_status_line(const LauncherModel* m, char* out, size_t size) {
  if (m->rom_verdict == 0 && !m->rom_selected)
    std::snprintf(out, size, "No %s loaded", noun_of(m));
  else
    rom_verdict_headline(m->rom_verdict, noun_of(m), out, size);
}

// Builds the clipboard text line by line and leaves out lines whose value is empty. A size of 0
// returns before the first write, and the buffer is made an empty string first because the lines
// are appended to it.
void game_copy_details(const LauncherModel* m, char* out, size_t size) {
  if (!size) return;
  out[0] = 0;
  char status[64];
  game_status_line(m, status, sizeof status);
  lm_appendf(out, size, "%s: %s\n", m->title ? m->title : "", status);
  lm_appendf(out, size, "File: %s\n", m->rom_path[0] ? m->rom_path : "(none)");
  // The SHA-256 text stands for all three: when it is empty, the SHA-1 and CRC32 lines are left
  // out as well.
  if (m->rom_sha256_hex[0]) {
    lm_appendf(out, size, "SHA-256: %s\n", m->rom_sha256_hex);
    lm_appendf(out, size, "SHA-1: %s\n", m->rom_sha1_hex);
    lm_appendf(out, size, "CRC32: %s\n", m->rom_crc32_hex);
  }
  if (m->rom_dump_name[0]) lm_appendf(out, size, "Identified as: %s\n", m->rom_dump_name);
  char required[640];
  lm_rom_requirement(m, required);
  if (required[0]) lm_appendf(out, size, "Required: %s\n", required);
  if (m->rom_verdict_text[0]) lm_appendf(out, size, "%s\n", m->rom_verdict_text);
}

// Stores a password in one of two forms and reloads it into the model, so the panel shows what the
// file now holds. The binary record comes first if both paths are set, and a failure there does
// not fall through to the text file. Returns false when the input is refused, a file operation
// fails or neither path is set.
bool save_row_store_password(LauncherModel* m, const char* typed) {
  if (m->password_record_path && m->password_record_path[0]) {
    uint8_t digits[12];
    int n = 0;
    for (const char* c = typed; *c; ++c) {
      // Spaces, tabs, line ends and dashes are skipped, so "1234-5678 1234" counts as twelve
      // digits.
      if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '-') continue;
      // The count is tested before the digit is stored, so a thirteenth digit is refused instead
      // of being written past the array.
      if (*c < '1' || *c > '8' || n == 12) return false;
      digits[n++] = uint8_t(*c - '0');
    }
    if (n != 12) return false;
    // Unset or odd values from the model get a default: a negative offset becomes 0, and a minimum
    // size below 1 becomes 2048.
    const size_t offset = m->password_record_offset < 0 ? 0 : size_t(m->password_record_offset);
    const size_t min_size = m->password_file_min_size < 1 ? 2048 : size_t(m->password_file_min_size);
    // The rest of the file is kept byte for byte; the whole file is replaced
    // at once so a failed write leaves the old one. A file that is there but
    // cannot be read (or is larger than a save) is left as it is.
    uint8_t* old = nullptr;
    size_t old_size = 0;
    const LmRead read = lm_read_file_bounded(m->password_record_path, kLmSaveImportMaxBytes, &old, &old_size);
    // A file that does not exist is fine: old stays null with size 0, and the record goes into a
    // new, zero-filled file. errno has to be tested right after the read, before another call can
    // change it.
    if (read != LmRead::ok && !(read == LmRead::unreadable && errno == ENOENT)) return false;
    std::vector<uint8_t> bytes(old, old + old_size);
    std::free(old);
    // Grows the data to the largest of its present size, the minimum size and the end of the
    // record; it never shrinks. With no file, offset 0 and a minimum of 2048, the result is 2048
    // bytes, unless the record itself needs more. Added bytes are zero.
    bytes.resize(std::max({bytes.size(), min_size, offset + kLmPasswordRecordSize}), 0);
    uint8_t* r = bytes.data() + offset;
    // Layout of the record from its offset: 8 bytes of magic, a 1 at byte 8, the twelve digits at
    // bytes 9 to 20 and the check value at byte 21. Digits are stored as the numbers 1 to 8, not
    // as characters.
    std::memcpy(r, kLmKvzPassMagic, 8);
    r[8] = 1;
    std::memcpy(r + 9, digits, 12);
    r[21] = lm_password_check(digits);
    if (!duravur_atomic_file_store(m->password_record_path, bytes.data(), bytes.size())) return false;
    launcher_model_password_reload(m);
    return true;
  }
  if (m->password_text_path && m->password_text_path[0]) {
    // The text form takes the input as typed, with no check of its characters or length, and ends
    // it with a newline.
    std::string line = std::string(typed) + "\n";
    if (!duravur_atomic_file_store(m->password_text_path, line.data(), line.size())) return false;
    launcher_model_password_reload(m);
    return true;
  }
  return false;
}

// Clearing moves the save to the same path with ".bak" added. A missing or unreadable save returns
// false with nothing changed. On POSIX systems the rename replaces an earlier backup, so a single
// one is kept.
bool save_row_clear(LauncherModel* m) {
  if (!m->save_path || !m->save_path[0] || !lm_path_readable(m->save_path)) return false;
  const std::string bak = std::string(m->save_path) + ".bak";
  // A rename keeps the save whole: it is either the save or the backup, and a
  // failed rename leaves it where it was.
  if (std::rename(m->save_path, bak.c_str()) != 0) {
    std::snprintf(m->status_text, sizeof m->status_text, "Could not move %s to %s.", m->save_path, bak.c_str());
    return false;
  }
  return true;
}

// Puts ".msu1" in front of the extension: "roms/My.Game.sfc" becomes "roms/My.Game.msu1.sfc". The
// dot is looked for only after the last slash of either kind, so "roms.d/game" becomes
// "roms.d/game.msu1".
std::string msu1_copy_path(const char* rom_path) {
  const char* slash = nullptr;
  for (const char* c = rom_path; *c; ++c)
    if (*c == '/' || *c == '\\') slash = c;
  const char* name = slash ? slash + 1 : rom_path;
  const char* dot = std::strrchr(name, '.');
  char out[600];
  std::snprintf(out, sizeof out, "%.*s%.*s.msu1%s", int(name - rom_path), rom_path,
                int(dot ? dot - name : std::strlen(name)), name, dot ? dot : "");
  return out;
}

// Applies the IPS patch to a copy in memory, writes that copy beside the ROM and makes it the
// selected ROM. The original file is only read. A failure is reported on stderr and returns before
// the offer is marked dismissed, so the patch can be tried again.
bool msu1_patch_copy(LauncherModel* m) {
  if (!m->rom_selected || !m->rom_path[0] || !m->msu1_patch_path || !m->msu1_patch_path[0]) return false;
  uint8_t* rom = nullptr;
  uint8_t* patch = nullptr;
  size_t rom_size = 0, patch_size = 0;
  uint8_t* out = nullptr;
  size_t out_size = 0;
  // The steps stop at the first failure. Both input buffers start as null, so they can be freed
  // below no matter how far the chain got.
  bool ok = lm_read_file_bounded(m->rom_path, kLmPatchMaxBytes, &rom, &rom_size) == LmRead::ok &&
            lm_read_file_bounded(m->msu1_patch_path, kLmPatchMaxBytes, &patch, &patch_size) == LmRead::ok &&
            ips_apply(rom, rom_size, patch, patch_size, &out, &out_size);
  std::free(rom);
  std::free(patch);
  if (!ok) {
    std::fprintf(stderr, "launcher: IPS patch failed (%s)\n", duravur_shown_text(m->msu1_patch_path).c_str());
    return false;
  }
  const std::string target = msu1_copy_path(m->rom_path);
  // The copy is written whole or not at all.
  char why[256] = {};
  ok = duravur_atomic_file_store_why(target.c_str(), out, out_size, why, sizeof why) != 0;
  std::free(out);
  if (!ok) {
    std::fprintf(stderr, "launcher: cannot write %s (%s)\n", duravur_shown_text(target).c_str(), why);
    return false;
  }
  std::fprintf(stderr, "launcher: wrote MSU-1 patched ROM: %s\n", duravur_shown_text(target).c_str());
  // Set before the ROM is changed, so launcher_model_set_rom runs with the offer already
  // dismissed.
  m->msu1_offer_dismissed = 1;
  launcher_model_set_rom(m, target.c_str());
  return true;
}

// Draws up to two rows: the password when the model has a path for it, and the battery save when
// there is a save path. Button positions are measured from the right edge of the content, which
// keeps them in line with each other.
void draw_save_row(LauncherModel* m, const LauncherTheme& th) {
  const float right = ImGui::GetWindowContentRegionMax().x;
  if ((m->password_text_path && m->password_text_path[0]) || (m->password_record_path && m->password_record_path[0])) {
    const char* label = m->password_label ? m->password_label
                        : m->password_label_alt ? m->password_label_alt
                                                : "Password";
    row_label(label, th);
    ImGui::SameLine(76);
    if (!s_pw_editing) {
      if (m->password_text[0])
        ImGui::TextUnformatted(m->password_text);
      else
        ImGui::TextColored(to_imvec4(th.text_muted), "(Not set)");
      ImGui::SameLine(right - 84);
      if (ImGui::Button("Edit##pw", ImVec2(84, 30))) {
        copy_str(s_pw_edit, sizeof s_pw_edit, m->password_text);
        s_pw_editing = true;
      }
    } else {
      // The field takes what two buttons of 84 and two gaps leave, and at least 80.
      ImGui::SetNextItemWidth(std::max(80.0f, ImGui::GetContentRegionAvail().x - 168 - 2 * th.space_sm));
      ImGui::InputText("##pwedit", s_pw_edit, sizeof s_pw_edit);
      ImGui::SameLine();
      if (ImGui::Button("Save##pw", ImVec2(84, 30))) {
        save_row_store_password(m, s_pw_edit);
        s_pw_editing = false;
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel##pw", ImVec2(84, 30))) s_pw_editing = false;
    }
    if (!m->save_path) return;
    spacing_gap(4);
  }
  if (!m->save_path) return;
  row_label("Save", th);
  ImGui::SameLine(76);
  const char* name = m->save_path;
  for (const char* c = m->save_path; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  const bool exists = lm_path_readable(m->save_path);
  if (exists) {
    std::string shown = name;
    // Room for the name in front of Import and Clear, which take 2 x 84 = 168 plus spacing. The
    // loop below measures the name together with its ellipsis, so the ellipsis fits as well.
    const float room = ImGui::GetContentRegionAvail().x - 168 - th.space_sm - th.space_md;
    if (text_width_px(shown.c_str()) > room) {
      while (!shown.empty() && text_width_px((shown + "\xE2\x80\xA6").c_str()) > room) {
        shown.pop_back();
        while (!shown.empty() && (uint8_t(shown.back()) & 0xC0) == 0x80) shown.pop_back();
      }
      shown += "\xE2\x80\xA6";
    }
    ImGui::TextUnformatted(shown.c_str());
  } else {
    ImGui::TextColored(to_imvec4(th.text_muted), "no save yet");
  }
  ImGui::SameLine(right - 168 - th.space_sm);
  // The callback may be handed a null path and then imports nothing. It holds the bare model
  // pointer, so the model has to outlive the pick.
  if (ImGui::Button("Import", ImVec2(84, 30)))
    ui_pick_file(m, "Import SRAM save", {"*.srm", "*.sav"}, "Battery save (.srm .sav)", [m](const char* path) {
      if (path) launcher_model_import_sram(m, path);
    });
  ImGui::SameLine();
  // Begin and end both test the value of exists taken earlier in the frame. Clear can move the
  // file away between them, and asking the disk again would then leave the disabled state
  // unbalanced.
  if (!exists) ImGui::BeginDisabled();
  if (ImGui::Button("Clear", ImVec2(84, 30))) save_row_clear(m);
  if (!exists) ImGui::EndDisabled();
}

void panel_game_draw(LauncherModel* m, const LauncherTheme* th) { draw_game_panel(m, *th, g_game_fill_h); }

// Draws the panel from top to bottom: art, verdict, region and file, browse buttons, notices,
// MSU-1 offer and save row. The conditions are worked out first because the art comes on top yet
// gets only the height the rows below do not need. A row added further down needs its share in the
// reserve too.
void draw_game_panel(LauncherModel* m, const LauncherTheme& th, bool fill) {
  const bool has_password =
      (m->password_text_path && m->password_text_path[0]) || (m->password_record_path && m->password_record_path[0]);
  // Shown only when a BIOS is named and needed, is not a fixed one and has not passed its check.
  const bool bios_notice = m->bios_name && m->bios_needed && !m->bios_fixed && !m->bios_ok;
  const bool disc_profile = m->profile && m->profile->disc_platform == 1;
  const bool disc_set = m->disc_count > 1 && m->disc_list;
  // The built-in browser's button shows when the desktop picker failed or
  // there is none, unless the built-in browser is forced anyway.
  const char* forced = std::getenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  // Unset, empty, "0", "false" and "FALSE" mean not forced. The comparison is exact, so any other
  // value, even "False" or "no", forces the built-in browser.
  const bool builtin_forced = forced && forced[0] && std::strcmp(forced, "0") != 0 &&
                              std::strcmp(forced, "false") != 0 && std::strcmp(forced, "FALSE") != 0;
  const char* fallback_note = nullptr;
  // The note also acts as the switch for the second browse button further down, so with a locked
  // ROM or a forced built-in browser neither appears.
  if (!m->rom_locked && !builtin_forced) {
    if (g_native_picker_failed)
      fallback_note = "The desktop file picker could not run.";
    else if (!launcher_native_file_picker_available())
      fallback_note = "No desktop file picker (zenity/kdialog) found.";
  }
  imcompat::BeginChild("game", ImVec2(0, 0), imcompat::kChildBorder | (fill ? 0 : imcompat::kChildAutoResizeY), 0);
  const float width = ImGui::GetContentRegionAvail().x;

  // 1, 2. The art gets what the rows below leave.
  float reserve = (disc_profile ? (disc_set ? 434.0f : 372.0f) : (disc_set ? 260.0f : 198.0f)) +
                  (m->has_save_path ? 96 : 0) + (has_password ? 96 : 0) + (bios_notice ? 110 : 0) +
                  (m->msu1_offer ? 198 : 0) + (fallback_note ? 84 : 0);
  // This text can wrap to several lines, so its height is measured at the width it is drawn with,
  // not assumed.
  if (m->status_text[0])
    reserve += ImGui::CalcTextSize(m->status_text, nullptr, false, width).y + ImGui::GetStyle().ItemSpacing.y;
  if (!disc_profile && m->rom_verdict_text[0])
    reserve += ImGui::CalcTextSize(m->rom_verdict_text, nullptr, false, width).y + 40;
  // A cartridge with a save path and no other extras reserves 198 + 96 = 294. In a window 600 high
  // with a padding of 8, the art gets 600 - 16 - 294 = 290. It is capped at 368, and below 96 it
  // is dropped for a small gap.
  const float art_h = std::min(368.0f, g_game_visible_h - 2 * ImGui::GetStyle().WindowPadding.y - reserve);
  if (art_h < 96)
    spacing_gap(10);
  else if (disc_profile)
    draw_artwork_gallery(*m, art_h, width);
  else
    hero_boxart_centered(g_boxart, art_h, width);

  // 3. A disc's verdict block; a cartridge's status line, verdict text and
  // "Copy details".
  if (disc_profile) {
    draw_verdict_block(m, th, width);
  } else {
    char status[64];
    game_status_line(m, status, sizeof status);
    // The mark is counted as one frame height, so mark and text are centred as a unit. The max
    // keeps a line wider than the panel from being moved left of its edge.
    const float line_w = ImGui::GetFrameHeight() + text_width_px(status);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - line_w) / 2));
    state_mark(m->rom_verdict == 1, th);
    ImGui::SameLine();
    ImGui::TextColored(to_imvec4(m->rom_verdict == 1 ? th.success : th.warning), "%s", status);
    if (m->rom_verdict_text[0]) {
      spacing_gap(4);
      // ImGui takes the wrap position in window coordinates, not as a width, hence the cursor
      // position plus the width.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
      ImGui::TextColored(to_imvec4(th.text_muted), "%s", m->rom_verdict_text);
      ImGui::PopTextWrapPos();
      if (ImGui::SmallButton("Copy details")) {
        char text[2048];
        game_copy_details(m, text, sizeof text);
        ImGui::SetClipboardText(text);
      }
      // The hover test refers to the item drawn last, so it has to follow the button directly.
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy this file's checksums and the required ROM");
    }
  }

  // 4. Region and file.
  if (ImGui::BeginTable("meta", 3)) {
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 76);
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("m", ImGuiTableColumnFlags_WidthFixed, 0);
    if (!disc_profile && m->region && m->region[0]) kv_row("Region", m->region, th, false, false);
    kv_row("File", m->rom_file_name, th, false, false);
    ImGui::EndTable();
  }
  spacing_gap(12);

  // 5. Choosing the file.
  const char* noun = noun_of(m);
  if (m->rom_locked) {
    ImGui::TextDisabled("This disc was chosen before the game started. To change it, quit and start again.");
  } else {
    // A disc of a set is named by its number; " / SBI" when subchannel
    // files can be chosen too.
    const char* sbi = m->sbi_convert ? " / SBI" : "";
    // The disc number is used only when the index lies within the list. An entry without a
    // positive number is named by its place: index 1 becomes disc 2.
    const bool numbered = disc_set && m->disc_index >= 0 && m->disc_index < m->disc_count;
    const int number = numbered ? (m->disc_list[m->disc_index].number > 0 ? m->disc_list[m->disc_index].number
                                                                           : m->disc_index + 1)
                                : 0;
    char label[48], title[64], builtin_title[64];
    if (numbered) {
      std::snprintf(label, sizeof label, "Browse For %s %d%s", noun, number, sbi);
      std::snprintf(title, sizeof title, "Select %s %d", noun, number);
    } else {
      std::snprintf(label, sizeof label, "Browse For %s%s", noun, sbi);
      std::snprintf(title, sizeof title, "Select %s%s", noun, sbi);
    }
    std::snprintf(builtin_title, sizeof builtin_title, "Select %s", noun);
    const SystemProfile* p = m->profile;
    // The model's own patterns win only with both a pointer and a positive count; pattern list,
    // count and label then come from the same source. Without them the profile's are used, and
    // without a profile they are null, 0 and null.
    const bool given = m->content_patterns && m->content_pattern_count > 0;
    const char* const* patterns = given ? m->content_patterns : (p ? p->file_patterns : nullptr);
    const int count = given ? m->content_pattern_count : (p ? p->file_pattern_count : 0);
    const char* filter = given ? m->content_filter_label : (p ? p->file_filter_label : nullptr);
    if (ImGui::Button(label, ImVec2(-1, 34))) request_rom_picker(m, title, patterns, count, filter, false);
    if (fallback_note) {
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
      ImGui::TextColored(to_imvec4(th.text_muted), "%s", fallback_note);
      ImGui::PopTextWrapPos();
      char builtin[64];
      std::snprintf(builtin, sizeof builtin, "Browse For %s (built-in)", noun);
      // Opens the built-in browser directly instead of going through request_rom_picker, with the
      // same patterns and filter. The done handler has to be set before the request is moved into
      // the picker.
      if (ImGui::Button(builtin, ImVec2(-1, 28))) {
        PickRequest r = rom_pick_request(m, builtin_title, patterns, count, filter, false);
        r.done = rom_pick_done(m);
        open_builtin_picker(m, std::move(r));
      }
    }
  }

  // 6. BIOS notice.
  if (bios_notice) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    // The precision limits the BIOS name to its first 180 bytes.
    ImGui::TextColored(to_imvec4(th.warning), "%.*s required", 180, m->bios_name);
    if (m->bios_status_text[0]) ImGui::TextColored(to_imvec4(th.text_muted), "%s", m->bios_status_text);
    ImGui::TextColored(to_imvec4(th.text_muted), "Select it in Settings > System.");
    ImGui::PopTextWrapPos();
  }
  // 7. Status text.
  if (m->status_text[0]) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->status_text);
    ImGui::PopTextWrapPos();
  }
  // 8. The MSU-1 offer.
  if (m->msu1_offer) {
    // Two colours are pushed for this block, so the pop after EndChild has to take off two.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imvec4(th.bg_card));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(th.warning));
    imcompat::BeginChild("msu1_patch_block", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
    ImGui::TextColored(to_imvec4(th.warning), "MSU-1 patch available");
    ImGui::PushTextWrapPos(0);
    ImGui::TextColored(to_imvec4(th.text_muted), "%s",
                       m->msu1_patch_prompt ? m->msu1_patch_prompt
                                            : "An MSU-1 patch exists for this game. Patch a copy beside your ROM "
                                              "(the original is never modified)?");
    ImGui::PopTextWrapPos();
    spacing_gap(8);
    if (ImGui::Button("Patch ROM", ImVec2(-1, 32))) msu1_patch_copy(m);
    if (ImGui::Button("Skip (Play Unpatched)", ImVec2(-1, 32))) {
      m->msu1_offer = 0;
      m->msu1_offer_dismissed = 1;
    }
    imcompat::EndChild();
    ImGui::PopStyleColor(2);
  }
  // 9. Save row.
  if (m->has_save_path || has_password) {
    spacing_gap(8);
    ImGui::Separator();
    spacing_gap(6);
    draw_save_row(m, th);
  }
  // Must run whether or not the child was visible, because ImGui wants an EndChild for every
  // BeginChild.
  imcompat::EndChild();
}
