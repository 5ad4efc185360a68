// Temporary definitions until the real views are linked in.
#include <cstring>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/settings_cyclers.h"

// An empty path turns no other setting back: output method and renderer stay as they were. A
// non-empty one moves all three output fields together, so renderer_name matches index 1.
void launcher_model_set_shader_path(LauncherModel* model, const char* path) {
  if (!model || !model->has_shader) return;
  copy_str(model->settings.shader_path, sizeof model->settings.shader_path, path);
  if (!model->settings.shader_path[0]) return;
  model->settings.output_method = 2;
  model->settings.renderer = 1;
  const char* name = model->renderer_names && model->renderer_count > 1 ? model->renderer_names[1] : nullptr;
  copy_str(model->settings.renderer_name, 64, name);
}
