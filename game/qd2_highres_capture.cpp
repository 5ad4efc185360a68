// High-resolution race line capture and scaling (see qd2_highres.h).
#include "game/qd2_highres.h"

#include <cstring>

#include "game/qd2_video.h"

namespace qd2hr {

uint32_t s_serial;
uint32_t s_capture_frames;
uint32_t s_capture_rows;
double s_capture_us;
RaceRowCapture s_rows[kLines];
uint32_t s_row_serial[kLines];
RoadRunList s_runs[kLines];
uint32_t s_native_rgb[kLines][kMaxWidth];
uint8_t s_native_foreground[kLines][kMaxWidth];
uint8_t s_actor_occluder[kLines][kMaxWidth];
int16_t s_actor_front[kLines][kMaxWidth];
uint32_t s_reference[kLines][kMaxWidth];
int32_t s_native_width[kLines];
uint32_t s_native_serial[kLines];
uint8_t s_actor_row_ok[kLines];
uint8_t native_kind[2048];
char s_dump_path[4096];

void render_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                     int dst_w) {
  render_scanline_1x(machine, line, native_row, native_w, dst, dst_w);
}

void capture_frame_start() {}
void capture_road_row(const DuravurMachine*, int) {}

void reset_capture() {}

void reset() {
  reset_capture();
  reset_build();
  reset_actors();
}

}  // namespace qd2hr
