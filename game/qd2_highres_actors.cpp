// High-resolution actor drawing and the build's diagnostics (see qd2_highres.h).
#include "game/qd2_highres.h"

namespace qd2hr {

void build_dump_native(const uint32_t*, int, int, int) {}
void audit_begin() {}
void audit_subrow(const SubRow&) {}
void audit_end(uint64_t, int, int, int) {}
void draw_actors(uint32_t*, int, int, int, int, int) {}

void reset_actors() {}

}  // namespace qd2hr
