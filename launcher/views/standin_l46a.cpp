// Temporary definitions until the real views are linked in.
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

void draw_assist_binding_editor(LauncherModel*, const LauncherTheme&) {}
