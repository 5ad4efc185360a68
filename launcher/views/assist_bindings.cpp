// The assist page's binding editor. Key and pad bindings are edited by the
// input-binding views, which this program does not have; no configuration
// here turns `assist_bindings` on, so the editor draws nothing.
#include "launcher/views/mods_pages.h"

void draw_assist_binding_editor(LauncherModel*, const LauncherTheme&) {}
