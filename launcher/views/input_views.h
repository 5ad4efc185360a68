// The input views (the dashboard's controller and Transfer Pak panels, the
// controller page and the assist page's binding editor)
// live with the binding stores in launcher/binds, which draw with these views'
// toolkit. So that the views never link the binds, the registry reaches them
// through this table, which launcher_binds_views_install() fills; an empty
// slot draws nothing.
#pragma once

struct LauncherModel;
struct LauncherTheme;

struct LauncherInputViews {
  void (*controller_panel)(LauncherModel* model, const LauncherTheme* theme);
  void (*controller_page)(LauncherModel* model, const LauncherTheme* theme);
  // The "tpak" panel and its availability (an empty slot: never available).
  bool (*tpak_available)(const LauncherModel* model);
  void (*tpak_panel)(LauncherModel* model, const LauncherTheme* theme);
  // The assist page's binding editor.
  void (*assist_editor)(LauncherModel* model, const LauncherTheme& theme);
};
extern LauncherInputViews g_input_views;
