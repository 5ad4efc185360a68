// Temporary definitions until the real views are linked in.
#include <imgui.h>

#include "launcher/views/display_controls.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

// Draws a bordered "DISPLAY" box that holds only its heading, and separately tells from the
// model's capability flags and counts whether it offers at least one display setting.
void panel_video_draw(LauncherModel*, const LauncherTheme*) {
  imcompat::BeginChild("disp", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  eyebrow_tracked("DISPLAY");
  imcompat::EndChild();
}

// One capability is enough. The aspect labels count only together with a positive aspect_count,
// and the model must not be null.
bool display_panel_tall(const LauncherModel* m) {
  return m->has_window_size || m->has_renderer_choice || m->has_internal_resolution || m->has_antialiasing ||
         m->has_texture_filter || m->has_screen_model || m->has_scanlines || m->has_fmv_filter ||
         m->has_frame_interpolation || m->has_rewind || m->has_skip_fmv || (m->aspect_labels && m->aspect_count > 0) ||
         m->aspect_choice_bits || m->has_shader || m->has_scaling_filter || m->has_affine_filter ||
         m->has_frame_blend || m->has_vsync_mode || m->has_run_ahead || m->has_integer_scaling || m->has_hd_textures ||
         m->display_layout_count > 0;
}
