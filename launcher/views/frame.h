// The launcher's frame: header and page buttons, divider, page body, footer
// with the call-to-action button, the frame's own dialogs, the panel registry
// with the dashboard, and the game panel with its save row. Everything is
// immediate-mode: the views read and edit the LauncherModel every frame and
// keep only the few statics named here.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The whole frame, called once per frame by the backend loop inside an ImGui
// frame; `window_width` is the launcher window's width in pixels.
void draw_ui(LauncherModel* model, const LauncherTheme* theme, float window_width);

// The header's page buttons (window-local rectangles in drawing order) and
// the y below them: right-aligned beside the title, which ends at
// `title_right`, when they all fit between it and `right`; else on rows of
// their own from `below`, left to right from `left`, none wider than the row.
struct HeaderPlaces {
  std::vector<ImRect> rects;
  float bottom = 0;
};
HeaderPlaces header_places(const std::vector<float>& widths, float title_right, float left, float right, float top,
                           float below);

// The bottom bar's controls, relative to the bar's top left corner in a bar
// `width` wide: the control at the left (the skip box or "Restore Defaults"),
// the side button (QUIT GAME or NETPLAY) and PLAY. One row as wide as the
// bar when they fit side by side; else each on a row of its own (PLAY last,
// at the right), none wider than the bar. `height` is what the bar takes
// below the page, the space above it included.
struct FooterLayout {
  ImRect left, side, play;
  float height = 0;
};
FooterLayout footer_layout(const LauncherModel* model, float width);
// The bottom bar: skip box or "Restore Defaults", QUIT GAME or NETPLAY, PLAY.
void draw_footer(LauncherModel* model, const LauncherTheme& theme);
// The glowing call-to-action button; true on the frame an enabled one is pressed.
bool neon_cta(const char* id, const char* label, ImVec2 size, bool enabled, bool primary);
// The tooltip of a disabled PLAY button: the first reason that applies; for
// content that does not verify, the verdict headline and the verdict text.
void play_disabled_tooltip(const LauncherModel* model, char* out, size_t size);
// The headline of a content verdict with its noun ("ROM" when null or empty).
void rom_verdict_headline(int verdict, const char* noun, char* out, size_t size);

// The frame's dialogs, in their fixed order, from the set-up window to the
// restore question; stand-ins for those whose own views are not part of
// this program.
void draw_frame_modals(LauncherModel* model, const LauncherTheme& theme);
// The skip question, naming the file the profile keeps its settings in:
// config.ini where the launcher keeps one, else the runner's settings.ini.
const char* skip_question_text(const LauncherModel* model);
// The port text of "Join Direct": decimal digits only, 1..65535.
bool join_direct_port_ok(const char* port);
// "Restore Defaults": the defaults snapshot over the settings, with the
// rewind and run-ahead choices brought back to values the launcher offers.
void restore_default_settings(LauncherModel* model);

// One row of the panel registry.
struct PanelEntry {
  const char* id;
  int32_t page;    // 0 dashboard, 1 settings, 2 controller page
  int32_t column;  // 0 left, 1 right, 2 full width
  bool (*avail)(const LauncherModel*);
  void (*draw)(LauncherModel*, const LauncherTheme*);
};
extern const PanelEntry kPanelRegistry[];
// The registry row for `id` when the null-terminated list names it and the
// row is available for the model; null otherwise.
const PanelEntry* find_composed(const char* const* ids, const char* id, LauncherModel* model);
void draw_dashboard(LauncherModel* model, const LauncherTheme& theme, int window_width);

// Layout inputs of the game panel, written by the dashboard.
extern float g_game_visible_h;
extern bool g_game_fill_h;
extern bool g_save_fill_h;

void panel_game_draw(LauncherModel* model, const LauncherTheme* theme);
void draw_game_panel(LauncherModel* model, const LauncherTheme& theme, bool fill);
void draw_save_row(LauncherModel* model, const LauncherTheme& theme);
// The disc verdict block of disc-based profiles: verdict line, disc choice of
// a set, checklist (serial, region, ISO header, SBI, tracks with netplay).
void draw_verdict_block(LauncherModel* model, const LauncherTheme& theme, float width);
// The status line of a cartridge profile ("ROM verified", "No ROM loaded", ...).
void game_status_line(const LauncherModel* model, char* out, size_t size);
// The text "Copy details" puts on the clipboard (at most size - 1 characters).
void game_copy_details(const LauncherModel* model, char* out, size_t size);
// Stores a typed password: into the binary record (exactly twelve digits
// 1..8, spaces, tabs, line breaks and '-' ignored; the rest of the file kept
// byte for byte) or as the whole text file. True when stored.
bool save_row_store_password(LauncherModel* model, const char* typed);
// "Clear": the save file becomes "<save>.bak" by rename; nothing is deleted
// when the rename fails. True when the save was moved.
bool save_row_clear(LauncherModel* model);
// The name of the MSU-1 copy: folder + file stem + ".msu1" + extension.
std::string msu1_copy_path(const char* rom_path);
// "Patch ROM": applies the MSU-1 IPS patch to a copy of the content written
// beside it through the safe store, then selects the copy. True when written.
bool msu1_patch_copy(LauncherModel* model);
