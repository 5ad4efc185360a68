// The assist page's binding editor: the extra binding rows live with the
// input views (launcher/binds), which this library reaches only through the
// input-views table. An empty slot draws nothing.
#include "launcher/views/input_views.h"
#include "launcher/views/mods_pages.h"

void draw_assist_binding_editor(LauncherModel* model, const LauncherTheme& theme) {
  if (g_input_views.assist_editor) g_input_views.assist_editor(model, theme);
}
