// 60 fps race presentation: picture ring, pair selection and line blending.
#pragma once

#include <cstdint>

#include "runtime/vdp.h"

struct DuravurMachine;

inline constexpr int kQd2PictureCount = 8;

// Road extent of a line's plane B row: columns of the road colours 6, 13, 14.
struct Qd2RoadExtent {
  int32_t first, last, found;
};
static_assert(sizeof(Qd2RoadExtent) == 12);

// Ring and per-frame presentation state (line 0 decides the pair and phase).
struct Qd2Race60 {
  int picture_index;     // newest picture
  uint32_t picture_key;  // hint_table_ptr when the newest picture was started
  int capture_picture;   // this frame's lines go into the newest picture
  int from_picture, to_picture;  // -1 none
  int phase_num, phase_den, mix_reverse;
  uint64_t synthesized_lines;
};
extern Qd2Race60 g_qd2_race60;

// Pair and phase for a frame: the pictures bracketing present_frame - 3.
// 0 when none is old enough.
int qd2_race60_select(const uint64_t* stamps, const int* in_use, int count, uint64_t present_frame, int* from,
                      int* to, int* phase_num, int* phase_den, int* reversed);
// Plane B horizontal scroll (10 bits) of a line and the address of its word.
int qd2_race60_hscroll_b(const DuravurVdp& v, int line);
uint32_t qd2_race60_hscroll_b_address(const DuravurVdp& v, int line);
Qd2RoadExtent qd2_race60_road_extent(const DuravurVdp& v, int line);
// Blended plane B scroll of a line with the road correction.
int qd2_race60_blend_scroll(const DuravurVdp& F, const DuravurVdp& T, const Qd2RoadExtent& eF,
                            const Qd2RoadExtent& eT, int line, int num, int den, int reversed);
// VRAM words changed for a synthesized line, put back in reverse order.
struct Qd2Undo {
  int count = 0;
  uint32_t addr[160];
  uint16_t word[160];
  void save(const DuravurVdp& v, uint32_t a) {
    if (count == 160) return;
    a &= 0xFFFF;
    addr[count] = a;
    word[count++] = uint16_t(v.vram[a] << 8 | v.vram[(a + 1) & 0xFFFF]);
  }
  void restore(DuravurVdp& v) {
    while (count > 0) {
      --count;
      v.vram[addr[count]] = uint8_t(word[count] >> 8);
      v.vram[(addr[count] + 1) & 0xFFFF] = uint8_t(word[count]);
    }
  }
};

// Moves B's sprites towards their matches in O by w / den, saving the words
// it changes in undo; returns the count moved.
int qd2_race60_blend_sprites(DuravurVdp& B, const DuravurVdp& O, int w, int den, Qd2Undo* undo = nullptr);

struct ActorScene;
// The blended actor scene: base's actors and native pieces moved towards
// their matches in other by num / den (from the base's side when reversed).
void qd2_race60_mix_scene(const ActorScene& base, const ActorScene& other, int num, int den, int reversed,
                          ActorScene* out);

// Slot 3 of the video hooks: presents one line (plain, captured or synthesized).
void qd2_race60_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                         int dst_w);
// The picture ring is made ahead of the race frames that use it: asked for
// when the option is on at the game's start, when it is switched on, and at
// the latest when a race with the option on is entered. Making it runs on an
// engine worker where one exists (here otherwise) and allocates and writes
// every page of the ring. Main thread only; asking again while it is being
// made or is ready does nothing; after a failure it tries again.
enum Qd2RingState { kQd2RingIdle, kQd2RingPreparing, kQd2RingReady, kQd2RingFailed };
void qd2_race60_prepare();
int qd2_race60_ring_state();
// Waits for a preparation under way; 1 when the ring is ready.
int qd2_race60_wait_ring();
// Every picture unused; closes the road audit file.
void qd2_race60_invalidate();
void qd2_race60_close_road_audit();
