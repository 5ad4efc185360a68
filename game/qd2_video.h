// The video layer's settings and per-frame presentation state that the rest
// of the game layer sets: HUD placement and overscan crop switches, the 60 fps
// race latch, the presented frame number and the picture-ring reset. The
// line renderer, widescreen composition and high-resolution build read them.
#pragma once

#include <cstdint>

struct Qd2VideoState {
  int mode;               // widescreen: 0 off, 1 fit the window, 2 fixed ratio
  double ratio;           // width / height in mode 2
  int hide_overscan;      // overscan crop wanted (option mods.overscan.hidden)
  int hud_edges;          // HUD at the screen edges (option mods.hud.placement)
  int hud_configured;     // hud_edges has been set
  int race60_latch;       // the 60 fps option as latched at the last race start
  int race60;             // 60 fps presentation in force for this frame
  uint64_t present_frame; // frame number of the frame being presented
  int highres_wanted;     // the last race frame wants the high-resolution build
  int presented_cropped;  // the last presented frame was cropped
  int race_live;          // the race was live in the previous frame
  uint32_t picture_resets;  // times the picture ring was invalidated
};
extern Qd2VideoState g_qd2_video;

int qd2_video_set_hide_overscan(int value);
int qd2_video_set_hud_mode(int value);
// Clears the captured presentation state (after a state load or a mode change).
void qd2_video_reset();
// Invalidates the 60 fps picture ring (every picture unused, no capture).
void qd2_video_invalidate_pictures();
// Closes the road audit file of the previous frame, when one is open.
void qd2_video_close_road_audit();
// Overscan crop wanted: QD2_HIDE_OVERSCAN (read on each use) or hide_overscan.
int qd2_video_overscan_wanted();
// 1 when QD2_HIDE_OVERSCAN's value means "shown" (first character 0 n N F f).
int qd2_env_overscan_shown(const char* value);
// Render scale of the high-resolution redraw (1: off).
int qd2_highres_scale();
