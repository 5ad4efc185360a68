// High-resolution frame build: road and terrain (see qd2_highres.h).
#include "game/qd2_highres.h"

namespace qd2hr {

uint32_t s_filter_incomplete;
uint32_t s_filtered_frames;
uint32_t s_build_frames;
double s_build_us;
RoadLine s_road[kLines];

int qd2_highres_build(uint64_t, uint32_t*, int, int, int, int, int) { return 0; }

void reset_build() {}

}  // namespace qd2hr
