// The controller views of the other consoles' extras: the controller-pak kinds
// with the Transfer Pak card and the dashboard's "tpak" panel, the assist and
// host shortcut rows (the controller page's section and the assist page's
// editor), and the controller page's optional sections (pak, mouse, motion,
// 3D camera, light gun, assist rows). The Duravur profile has no pak ports and
// its launch configuration asks for none of these capabilities, so this
// program never shows them; other profiles do. They only arm captures and edit
// the model's settings; the capture takes the input. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherModel;
struct LauncherTheme;

// ---------------------------------------------------------------- paks

// One controller-pak kind: its settings value, its label and the body its
// card draws (null: no card).
struct PakKind {
  int32_t kind;
  const char* label;
  void (*body)(LauncherModel* model, const LauncherTheme& theme, int port);
};
extern const PakKind kPakKinds[2];

// The "##pakkind" combo of a player's card. Choosing the other kind writes
// the port's mode explicitly: -1 when it held a Transfer Pak, 1 when not.
void pak_kind_picker(LauncherModel* model, int port, float width);
// One pak card (header and the port's kind body) of the given width.
void draw_pak_card(LauncherModel* model, const LauncherTheme& theme, int port, float width);
// The Transfer Pak body: picture, cartridge colour, title, save line, the
// cartridge buttons and the battery-save section.
void pak_body_transfer(LauncherModel* model, const LauncherTheme& theme, int port);
// The dashboard's "tpak" panel: shown when pak cards leave the controller
// panel and at least one port holds a Transfer Pak; cards in columns.
bool avail_tpak(const LauncherModel* model);
void panel_tpak_draw(LauncherModel* model, const LauncherTheme* theme);
// What a file request of the Transfer Pak body stores: the chosen cartridge
// or battery save (null: cancelled), checked against the ports first.
void pak_cart_chosen(LauncherModel* model, int port, const char* path);
void pak_save_chosen(LauncherModel* model, int port, const char* path);

// ---------------------------------------------------------------- assist rows

// Whether the rows' controller column is shown: always, except on "psx"
// where player 1 must be on a game controller that is connected.
bool assist_pad_column_available(const LauncherModel* model);
// The PSX chord hint, when a shown row holds a single button or axis.
void draw_assist_pad_chord_hint(const LauncherModel* model, const LauncherTheme& theme);
// Display text of a row's pad code ("select + ..." for a single button or
// axis on "psx").
void assist_pad_label(const LauncherModel* model, int32_t code, char* out, size_t size);
// The controller page's assist section and the assist page's editor.
void draw_controller_assist_shortcuts(LauncherModel* model, const LauncherTheme& theme);
void draw_assist_binding_editor_rows(LauncherModel* model, const LauncherTheme& theme);

// ---------------------------------------------------------------- page sections

// The controller page's sections before the binding table (pak, mouse,
// motion, camera) and after it (light gun, assist rows), for player `p`.
void draw_config_sections_before_binds(LauncherModel* model, const LauncherTheme& theme, int p);
void draw_config_sections_after_binds(LauncherModel* model, const LauncherTheme& theme);
// Whether an enabled mod feature asks for the 3D camera controls.
bool camera_section_wanted(const LauncherModel* model);
// The camera-controls flag of a feature record. The feature records of this
// program's mod table carry no such flag, so it answers 0; tests replace it.
extern int (*g_mod_feature_camera_controls)(const void* record);
