// The video layer's settings and presentation state (see qd2_video.h).
#include "game/qd2_video.h"

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "game/qd2_race60.h"
#include "runtime/video_hooks.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// Holds the video settings and presentation flags in one global record and gives the ways to set,
// reset and report them. The setters reduce their values to 0 or 1. The crop wish and the render
// scale can each be overridden from the environment: the first is looked up on each use, the
// second is resolved once and then kept in g_qd2_highres_scale.
Qd2VideoState g_qd2_video = {
    0,           // mode
    16.0 / 9.0,  // ratio
    1,           // hide_overscan
    0,           // hud_edges
    0,           // hud_configured
    0,           // race60_latch
    0,           // race60
    0,           // present_frame
    0,           // highres_wanted
    0,           // presented_cropped
    0,           // race_live
    0,           // picture_resets
};

int qd2_video_set_hide_overscan(int value) {
  g_qd2_video.hide_overscan = value != 0;
  return g_qd2_video.hide_overscan;
}

int qd2_video_set_hud_mode(int value) {
  // Set even for value 0, so that an explicit choice is told apart from one never made.
  g_qd2_video.hud_configured = 1;
  g_qd2_video.hud_edges = value != 0;
  return g_qd2_video.hud_edges;
}

void qd2_video_invalidate_pictures() {
  g_qd2_video.picture_resets += 1;
  qd2_race60_invalidate();
}

void qd2_video_close_road_audit() { qd2_race60_close_road_audit(); }

void qd2_video_reset() {
  // Drops state left by earlier frames; mode, ratio and the other settings stay as they are, and
  // picture_resets goes on counting.
  qd2_video_invalidate_pictures();
  g_qd2_video.highres_wanted = 0;
  g_qd2_video.presented_cropped = 0;
  Qd2FrameState& f = g_qd2_frame;
  f.crop_race_ok = f.crop_bottom_ok = f.crop_top_rows = 0;
  f.crop_frames = f.crop_withheld = 0;
  // No actor scene captured before survives into the new presentation.
  qd2_actors_reset();
  qd2hr::reset();
}

int qd2_env_overscan_shown(const char* v) {
  // Null gives no match and so returns 0. Only the first character counts: "no" gives 1, while
  // "off" gives 0.
  const char c = v ? v[0] : '\0';
  return c == '0' || c == 'n' || c == 'N' || c == 'F' || c == 'f';
}

int qd2_video_overscan_wanted() {
  // A variable that is set wins over the stored option, in both directions.
  if (const char* v = std::getenv("QD2_HIDE_OVERSCAN")) return qd2_env_overscan_shown(v) ? 0 : 1;
  return g_qd2_video.hide_overscan ? 1 : 0;
}

// 0 until resolved on first use; a test may store a scale here directly.
int g_qd2_highres_scale = 0;

int qd2_highres_scale_resolve() {
  int scale = g_host_video.internal_scale;
  if (const char* v = std::getenv("QD2_HIGHRES_SCALE"); v && v[0]) {
    // Held in int range, so a huge value is reported rather than wrapped into 1-4.
    const long l = std::strtol(v, nullptr, 10);
    // Text that is no number comes out as 0 and falls back to 1 below.
    scale = l < INT_MIN ? INT_MIN : l > INT_MAX ? INT_MAX : int(l);
  }
  if (scale < 1 || scale > kQd2MaxHighresScale) {
    std::fprintf(stderr, "[qd2] high-res: internal_scale %d is outside 1..%d; using 1x\n", scale, kQd2MaxHighresScale);
    scale = 1;
  } else if (scale >= 2) {
    std::fprintf(stderr, "[qd2] high-res: render scale %dx (presentation only)\n", scale);
  }
  g_qd2_highres_scale = scale;
  return scale;
}

int qd2_highres_scale() {
  // 0 doubles as "not resolved yet", which works because resolving stores 1 to 4. The clamp below
  // is for values stored directly, such as 9, which is returned as 4.
  if (g_qd2_highres_scale == 0) qd2_highres_scale_resolve();
  const int s = g_qd2_highres_scale;
  return s < 1 ? 1 : s > kQd2MaxHighresScale ? kQd2MaxHighresScale : s;
}

// ---------------------------------------------------------------- diagnostic commands (no caller in this build)

static char s_video_reply[22000];

void qd2_video_command(int id, const char* /*request*/) {
  const Qd2VideoState& v = g_qd2_video;
  const Qd2FrameState& f = g_qd2_frame;
  const int hud_edges = qd2_video_hud_edges();
  const int crop = f.crop_race_ok && f.crop_bottom_ok && f.crop_top_rows == 8;
  std::snprintf(s_video_reply, sizeof s_video_reply,
                "{\"id\":%d,\"ok\":true,\"enabled\":%d,\"wide_lines\":%llu,\"native_lines\":%llu,"
                "\"hud_edges\":%d,\"hud_plane_pixels\":%u,\"hud_marker_pixels\":%u,\"hud_sprite_pixels\":%u,"
                "\"hide_overscan\":%d,\"crop\":%d,\"crop_frames\":%u,\"crop_withheld\":%u,\"race60\":%d,"
                "\"presentation_delay_frames\":3,\"presentation_frame\":%llu,\"highres_scale\":%d}",
                id, v.mode != 0, (unsigned long long)f.wide_lines, (unsigned long long)f.native_lines, hud_edges,
                f.hud_plane_pixels, f.hud_marker_pixels, f.hud_sprite_pixels, v.hide_overscan, crop, f.crop_frames,
                f.crop_withheld, v.race60, (unsigned long long)v.present_frame, qd2_highres_scale());
}

void qd2_highres_command(int id, const char* /*request*/) {
  // Reuses the reply buffer, so it overwrites the previous command's text.
  std::snprintf(s_video_reply, sizeof s_video_reply, "{\"id\":%d,\"ok\":true,\"highres_scale\":%d}", id,
                qd2_highres_scale());
}
