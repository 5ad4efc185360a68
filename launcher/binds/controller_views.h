// The input views: the dashboard's controller panel (one card per player with
// its input source, pad mode and Configure button) and the controller page
// (input source, dead zone, the controller-profile buttons of the SNES, N64
// and PSX profiles, and the binding tables). They draw with the views'
// toolkit; the registry reaches them through g_input_views, which
// launcher_binds_views_install() fills. A cell of a binding table only arms
// the capture; the capture and the binds operations change the stores.
// UI thread only.
#pragma once

#include <cstddef>

struct LauncherModel;
struct LauncherTheme;

// Fills g_input_views with the panel and the page below.
void launcher_binds_views_install();

// The registry's "controller" row: player tabs and the selected player's card.
void panel_controller_draw(LauncherModel* model, const LauncherTheme* theme);
// One player's card (player 0-based) of the given width.
void draw_player_panel(LauncherModel* model, const LauncherTheme& theme, int player, float width);
// The entries of an open input-source combo for `player`; a click applies them.
void draw_source_selectables(LauncherModel* model, int player);

// The registry's "controller_config" row and the page it forwards to.
void panel_controller_config_draw(LauncherModel* model, const LauncherTheme* theme);
void draw_controller_config_view(LauncherModel* model, const LauncherTheme& theme);

// A left click at window point (x, y) on the "Cancel Auto Map" button drawn
// in the last frame: ends the running auto-map sequence and returns true (the
// capture the sequence armed is the caller's to clear). False, changing
// nothing, for any other point or when no such button was drawn.
bool launcher_binds_automap_cancel_at(float x, float y);

// Short word of an SDL game-controller button ("select", "l1", ...; "button"
// for one SDL does not name).
const char* settings_pad_button_label(int button);
// Display text of a settings-backed pad code: 1..99 a button, 100..999 an axis
// with its direction, 1000 and above a chord; "(unbound)" otherwise.
void settings_pad_label(int code, char* out, size_t size);

// Shared by the panel and the page.
namespace ctrlview {
// Number of players the panel offers: players clamped to 1..8, at most 2 on
// "psx" without the multitap.
int player_tabs(const LauncherModel* model);
// The preview text of a player's input-source combo.
const char* source_preview(const LauncherModel* model, int player);
// The profile id is `id`.
bool profile_is(const LauncherModel* model, const char* id);
// Whether the player edits pad modes (both pad-mode capabilities set).
bool pad_modes_shown(const LauncherModel* model);
// The profile has its own pad-mode list.
bool profile_has_modes(const LauncherModel* model);
void reload_all_players(LauncherModel* model);
// The section "cfg_binds": the generic table, or the PSX gamepad or keyboard table.
void binds_table_draw(LauncherModel* model, const LauncherTheme& theme);
// The page's own state back to its start: no auto map, no notice, no dialog.
void views_reset_for_tests();
void tables_reset_for_tests();
}  // namespace ctrlview
