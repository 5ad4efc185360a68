// 60 fps race presentation: a ring of the last eight distinct race pictures
// (a VDP record per line), each presented frame drawn three frames late as a
// per-line blend of the two pictures around that point.
#include "game/qd2_race60.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/qd2_actors.h"
#include "game/qd2_video.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"
#include "state/engine_work.h"

// The runner marks a frame presented later than half a period; a game-only
// link (tests) has no runner and no overdue frames.
__attribute__((weak)) int s_frame_overdue = 0;

static constexpr uint32_t kPictureKeyAddress = 0xFF231E;  // hint_table_ptr
// Three frames at 60 per second are the 50 ms of delay named in the option's help text. The wait
// gives a later picture time to arrive, so that there is something to blend towards.
static constexpr int kDelay = 3;

// One picture holds a complete VDP record for each line, because registers, scroll and VRAM may
// change while the screen is drawn. stamp is the presented frame at which its capture began, and
// in_use = 0 hides the slot from selection.
struct Qd2Picture {
  DuravurVdp vdp_lines[224];
  Qd2RoadExtent road_lines[224];
  uint16_t vram_changed[224];  // bit k: VRAM bytes k*4096.. differ from the line above
  ActorScene scene;            // the actor scene shown with the picture (zeros: none)
  uint64_t stamp;
  int32_t in_use;
  int32_t pad_;
};
// Holds only if the compiler adds no hidden padding; pad_ fills the gap after in_use. A change to
// a member's size shows up here at compile time.
static_assert(sizeof(Qd2Picture) == 224 * sizeof(DuravurVdp) + 224 * 12 + 224 * 2 + sizeof(ActorScene) + 16);

// Sixteen chunks of this size make up the 64 KB of VRAM, one for each bit of vram_changed.
static constexpr size_t kChunk = 4096;  // 16 VRAM chunks per record

Qd2Race60 g_qd2_race60 = {};
static Qd2Picture* s_pictures;  // kQd2PictureCount; set once the ring is ready (main thread)
static DuravurMachine* s_view;  // scratch machine holding the synthesized line's VDP record
static FILE* s_road_audit;
static CapturedRow s_filtered_raster;
static ActorScene s_mixed_scene;  // the frame's blended actor scene
// The record s_view holds (edits undone): picture and line, -1 none. The next
// line of the same picture then copies only the VRAM chunks that changed.
static int s_view_picture = -1, s_view_line = -1;

// ---------------------------------------------------------------- helpers

static int wrap9(int d) { return ((d + 256) & 0x1FF) - 256; }
// Brings a 9-bit scroll into -128..383: 496 becomes -16 while 300 stays 300.
static int w128(int v) { return ((v + 128) & 0x1FF) - 128; }
static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }
static int iabs(int a) { return a < 0 ? -a : a; }

// Big-endian word; both byte addresses wrap at 64 KB.
static uint16_t vram16(const DuravurVdp& v, uint32_t a) {
  return uint16_t(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
}
static void vram_put16(DuravurVdp& v, uint32_t a, uint16_t w) {
  v.vram[a & 0xFFFF] = uint8_t(w >> 8);
  v.vram[(a + 1) & 0xFFFF] = uint8_t(w);
}

// The register codes 1 and 3 mean 64 and 128 cells and the rest count as 32. Results are powers of
// two, which the masks in plane_pixel depend on.
static int plane_cells(int bits) { return bits == 1 ? 64 : bits == 3 ? 128 : 32; }

// Plane pixel (0 or palette x 16 + colour) of a VDP record.
static uint8_t plane_pixel(const DuravurVdp& v, uint32_t base, int x, int y) {
  // Horizontal size sits in bits 0 and 1, vertical size in bits 4 and 5. Masking with size minus 1
  // wraps negative coordinates correctly too.
  const int wc = plane_cells(v.reg[16] & 3), hc = plane_cells((v.reg[16] >> 4) & 3);
  const int col = (x >> 3) & (wc - 1), row = (y >> 3) & (hc - 1);
  const uint16_t e = vram16(v, base + uint32_t(row * wc + col) * 2);
  const int px = (e & 0x0800) ? 7 - (x & 7) : (x & 7);
  const int py = (e & 0x1000) ? 7 - (y & 7) : (y & 7);
  const uint8_t b = v.vram[((uint32_t(e & 0x7FF) * 8 + py) * 4 + px / 2) & 0xFFFF];
  const int c = (px & 1) ? (b & 0x0F) : (b >> 4);
  return c ? uint8_t(((e >> 13) & 3) * 16 + c) : 0;
}

uint32_t qd2_race60_hscroll_b_address(const DuravurVdp& v, int line) {
  const uint32_t hbase = uint32_t(v.reg[13] & 0x3F) << 10;
  const int mode = v.reg[11] & 3;
  const int entry = mode == 0 ? 0 : mode == 2 ? (line & ~7) : line;
  // The entry starts with plane A's word, so adding 2 selects plane B's.
  return (hbase + uint32_t(entry) * 4 + 2) & 0xFFFF;
}

int qd2_race60_hscroll_b(const DuravurVdp& v, int line) {
  return vram16(v, qd2_race60_hscroll_b_address(v, line)) & 0x3FF;
}

static int plane_b_row(const DuravurVdp& v, int line) { return (line + (v.vsram[1] & 0x3FF)) & 0x1FF; }

// Finds the first and last plane B column of the line's row that has one of three colour numbers.
// Columns are plane coordinates before scrolling, and found = 0 means that first and last hold no
// position.
Qd2RoadExtent qd2_race60_road_extent(const DuravurVdp& v, int line) {
  Qd2RoadExtent e = {256, -257, 0};
  const int r = plane_b_row(v, line);
  // Rows from 432 on are not searched, so blend_scroll treats them as having no road.
  if (r >= 432) return e;
  const uint32_t base = uint32_t(v.reg[4] & 7) << 13;
  for (int j = -256; j <= 255; ++j) {
    const int c = plane_pixel(v, base, j, r) & 15;
    // The palette part was masked off above, so the colours match in all four palettes.
    if (c == 6 || c == 13 || c == 14) {
      if (!e.found) e.first = j;
      e.last = j;
      e.found = 1;
    }
  }
  return e;
}

// ---------------------------------------------------------------- selection

int qd2_race60_select(const uint64_t* stamps, const int* in_use, int count, uint64_t present_frame, int* from,
                      int* to, int* phase_num, int* phase_den, int* reversed) {
  *from = *to = -1;
  // The stamps are unsigned, so subtracting the delay from a smaller frame number would wrap to a
  // huge value.
  if (present_frame < uint64_t(kDelay)) return 0;
  const uint64_t t = present_frame - kDelay;
  for (int i = 0; i < count; ++i) {
    if (!in_use[i]) continue;
    // Newest picture at or before the target and, below, the oldest at or after it. A picture
    // stamped exactly at the target becomes both, which gives a phase of 0.
    if (stamps[i] <= t && (*from < 0 || stamps[i] > stamps[*from])) *from = i;
    if (stamps[i] >= t && (*to < 0 || stamps[i] < stamps[*to])) *to = i;
  }
  if (*from < 0) return 0;
  // No later picture yet: the last one is held by using it for both ends.
  if (*to < 0) *to = *from;
  // Stamps 100 and 104 with frame 105 shown give a target of 102, a phase of 2/4 and reversed = 1.
  // At the exact midpoint the later picture is thus the base.
  const uint64_t den = stamps[*to] - stamps[*from];
  if (den == 0) {
    *phase_den = 1, *phase_num = 0, *reversed = 0;
  } else {
    *phase_den = int(den), *phase_num = int(t - stamps[*from]);
    *reversed = 2 * *phase_num >= *phase_den;
  }
  return 1;
}

// ---------------------------------------------------------------- line blend

int qd2_race60_blend_scroll(const DuravurVdp& F, const DuravurVdp& T, const Qd2RoadExtent& eF,
                            const Qd2RoadExtent& eT, int line, int num, int den, int reversed) {
  // The base is the picture nearer in time, the one whose tiles are drawn; the result must suit
  // its road columns.
  const DuravurVdp& B = reversed ? T : F;
  const Qd2RoadExtent& eB = reversed ? eT : eF;
  const int hF = qd2_race60_hscroll_b(F, line), hT = qd2_race60_hscroll_b(T, line);
  // wrap9 takes the short way round the 512-pixel plane. From 510 to 2 the difference is 4, not
  // -508, so halfway gives 512, which wraps to 0.
  int h = (hF + int(std::lround(double(wrap9(hT - hF)) * num / den))) & 0x1FF;
  const int hB = qd2_race60_hscroll_b(B, line);
  if (!eF.found && !eT.found) {
    const int r = plane_b_row(B, line);
    // These rows keep the base's own scroll; other rows without a road keep the blended one.
    if (r >= 432 && r <= 447) h = hB;
  } else if (eF.found != eT.found) {
    // With a road in only one picture there are no two positions to blend between, so the base is
    // shown as it was.
    h = hB;
  } else {
    // Column plus scroll is the screen position of a road edge, for the left pair here and the
    // right pair below.
    const int a = eF.first + w128(hF), b = eT.first + w128(hT);
    const int c = eF.last + w128(hF), d = eT.last + w128(hT);
    // Keeps the base's road edges between their positions in both pictures. Take F with edges
    // 10..100 at scroll 0 and T with -20..70 at scroll 40: phase 3/8 gives 15, but the left edge
    // may go no further than 20 and the right no further than 110, so hi = 10 wins. If the limits
    // conflict, the upper one decides.
    const int lo = imax(imax(imin(a, b) - eB.first, imin(c, d) - eB.last), w128(h));
    const int hi = imin(imax(a, b) - eB.first, imax(c, d) - eB.last);
    h = imin(lo, hi) & 0x1FF;
  }
  return h;
}

// Sign-extends a 10-bit difference: 1020 becomes -4, so a step across the wrap counts as a small
// move.
static int sign10(int v) { return ((v & 0x3FF) ^ 0x200) - 0x200; }
static int sign9(int v) { return ((v & 0x1FF) ^ 0x100) - 0x100; }

// Moves sprites of B towards their partners in O, where w/den is the weight of O. It changes B's
// VRAM in place, so a caller who needs the old record must pass an undo, and it returns the number
// of sprites matched.
int qd2_race60_blend_sprites(DuravurVdp& B, const DuravurVdp& O, int w, int den, Qd2Undo* undo) {
  const uint32_t bb = uint32_t(B.reg[5] & 0x7F) << 9, ob = uint32_t(O.reg[5] & 0x7F) << 9;
  // One bit for each sprite index of O keeps two sprites of B from sharing a partner. Links above
  // 63 end the walks, so an index fits the 64 bits.
  uint64_t taken = 0;
  int moved = 0;
  int i = 0;
  // The step limit ends the walk even if the links form a circle.
  for (int steps = 0; steps < 64; ++steps) {
    const uint32_t a = bb + uint32_t(i) * 8;
    const int y = vram16(B, a) & 0x3FF, x = vram16(B, a + 6) & 0x1FF;
    const uint8_t size = B.vram[(a + 2) & 0xFFFF];
    const uint16_t attr = vram16(B, a + 4);
    int best = -1, best_d = 0, best_dy = 0, best_dx = 0;
    int k = 0;
    for (int s = 0; s < 64; ++s) {
      const uint32_t oa = ob + uint32_t(k) * 8;
      // Only a sprite with the same size byte and the same attribute word can be a partner, so a
      // change of tile, palette or flip leaves the base sprite where it is.
      if (!(taken >> k & 1) && O.vram[(oa + 2) & 0xFFFF] == size && vram16(O, oa + 4) == attr) {
        const int dy = sign10((vram16(O, oa) & 0x3FF) - y), dx = sign9((vram16(O, oa + 6) & 0x1FF) - x);
        const int d = iabs(dy) + iabs(dx);
        if (best < 0 || d < best_d) best = k, best_d = d, best_dy = dy, best_dx = dx;
      }
      const int next = O.vram[(oa + 3) & 0xFFFF];
      if (next < 1 || next > 63) break;
      k = next;
    }
    // A partner further than 95 pixels away in total is taken for another object, and the sprite
    // keeps its place.
    if (best >= 0 && best_d <= 95) {
      taken |= uint64_t(1) << best;
      // Must come before the writes, as the undo stores the bytes that are there now.
      if (undo) undo->save(B, a), undo->save(B, a + 6);
      // Example: y 100, partner 6 lines higher and weight 1/3 give -2, so 98.
      const int ny = (y + int(std::lround(double(best_dy) * w / den))) & 0x3FF;
      const int nx = (x + int(std::lround(double(best_dx) * w / den))) & 0x1FF;
      // Only the position bits are replaced; the rest of both words is kept.
      vram_put16(B, a, uint16_t((vram16(B, a) & ~0x3FF) | ny));
      vram_put16(B, a + 6, uint16_t((vram16(B, a + 6) & ~0x1FF) | nx));
      moved += 1;
    }
    const int next = B.vram[(a + 3) & 0xFFFF];
    if (next == 0 || next >= 64) break;
    i = next;
  }
  return moved;
}

// ---------------------------------------------------------------- scene blend

void qd2_race60_mix_scene(const ActorScene& base, const ActorScene& other, int num, int den, int reversed,
                          ActorScene* out) {
  // Starting from a full copy of the base means that actors and pieces without a partner keep
  // their values.
  std::memcpy(out, &base, sizeof *out);
  float f = float(num) / float(den);
  // The phase counts from the earlier picture, but f must be the share of the other one: phase 3/4
  // with the later picture as base gives 0.25.
  if (reversed) f = 1.0f - f;
  // Static and shared by both matching passes, which clear it before use. The function must
  // therefore not run on two threads at once.
  static bool taken[kQd2MaxNativePieces];
  const uint32_t na = base.actor_count < uint32_t(kQd2MaxActors) ? base.actor_count : kQd2MaxActors;
  const uint32_t oa = other.actor_count < uint32_t(kQd2MaxActors) ? other.actor_count : kQd2MaxActors;
  std::memset(taken, 0, sizeof taken);
  for (uint32_t i = 0; i < na; ++i) {
    const CapturedActor& b = base.actors[i];
    int best = -1;
    // The comparison is strict, so actors 96 pixels or more apart are never paired.
    double best_d = 96.0;
    for (uint32_t k = 0; k < oa; ++k) {
      const CapturedActor& o = other.actors[k];
      if (taken[k] || o.record != b.record || o.kind != b.kind || o.identity != b.identity) continue;
      // Besides record, kind and identity, an actor that is not a car must agree in object for
      // kind 0x81 or in lateral for the others. Cars skip this test.
      if (!b.car && (b.kind == 0x81 ? o.object != b.object : o.lateral != b.lateral)) continue;
      const double d = std::fabs(o.anchor_x - b.anchor_x) + std::fabs(o.anchor_y - b.anchor_y);
      if (d < best_d) best = int(k), best_d = d;
    }
    if (best < 0) continue;
    taken[best] = true;
    const CapturedActor& o = other.actors[best];
    CapturedActor& m = out->actors[i];
    m.anchor_x = b.anchor_x + (o.anchor_x - b.anchor_x) * f;
    m.anchor_y = b.anchor_y + (o.anchor_y - b.anchor_y) * f;
    m.continuous_size = b.continuous_size + (o.continuous_size - b.continuous_size) * f;
    m.projection = b.projection + (o.projection - b.projection) * f;
    m.depth = b.depth + (o.depth - b.depth) * f;
  }
  // The same weight as f, kept as a whole number for the rounded piece positions.
  const int w = reversed ? den - num : num;
  const uint32_t np = base.native_piece_count < uint32_t(kQd2MaxNativePieces) ? base.native_piece_count
                                                                               : kQd2MaxNativePieces;
  const uint32_t op = other.native_piece_count < uint32_t(kQd2MaxNativePieces) ? other.native_piece_count
                                                                                : kQd2MaxNativePieces;
  std::memset(taken, 0, sizeof taken);
  for (uint32_t i = 0; i < np; ++i) {
    const NativePiece& b = base.native_pieces[i];
    int best = -1, best_d = 96;
    for (uint32_t k = 0; k < op; ++k) {
      const NativePiece& o = other.native_pieces[k];
      // Pieces are paired like the actors, by equal tile and size and then by the shortest
      // distance below 96.
      if (taken[k] || o.tile != b.tile || o.size != b.size) continue;
      const int d = iabs(o.x - b.x) + iabs(o.y - b.y);
      if (d < best_d) best = int(k), best_d = d;
    }
    if (best < 0) continue;
    taken[best] = true;
    const NativePiece& o = other.native_pieces[best];
    out->native_pieces[i].x = b.x + int(std::lround(double(o.x - b.x) * w / den));
    out->native_pieces[i].y = b.y + int(std::lround(double(o.y - b.y) * w / den));
  }
  // Ties the actors to the moved pieces again. Piece positions are rounded to whole pixels while
  // anchors are not, so blending them separately could pull an actor away from its own pieces.
  for (uint32_t a = 0; a < na; ++a) {
    const CapturedActor& b = base.actors[a];
    CapturedActor& m = out->actors[a];
    bool placed = false;
    for (uint32_t i = 0; i < np && !placed; ++i) {
      const NativePiece& p = base.native_pieces[i];
      if (p.actor != int(a)) continue;
      for (uint32_t k = 0; k < b.guest_count && !placed; ++k) {
        const uint32_t mi = uint32_t(b.guest_first) + k;
        if (mi >= uint32_t(kQd2MaxModelPieces)) break;
        const ModelPiece& mp = base.model_pieces[mi];
        // Looks in the base scene for a piece lying exactly where the actor's model puts it. Its
        // new position minus the model offset is the actor's new origin, and the first such piece
        // settles it.
        if (mp.tile != p.tile || mp.size != p.size || p.x != b.guest_x + mp.x || p.y != b.guest_y + mp.y) continue;
        m.guest_x = int16_t(out->native_pieces[i].x - mp.x);
        m.guest_y = int16_t(out->native_pieces[i].y - mp.y);
        placed = true;
      }
    }
    const double gx = m.guest_x, gy = m.guest_y;
    // Holds the anchor within the pixel of the guest position: 0.99609375 is 255/256, so with
    // guest_x 120 an anchor of 121.3 becomes 120.99609375. This also applies to actors for which
    // no piece was found.
    m.anchor_x = m.anchor_x < gx ? gx : m.anchor_x > gx + 0.99609375 ? gx + 0.99609375 : m.anchor_x;
    m.anchor_y = m.anchor_y < gy ? gy : m.anchor_y > gy + 0.99609375 ? gy + 0.99609375 : m.anchor_y;
  }
}

// ---------------------------------------------------------------- ring

// The ring (about 117 MB) is made before a race needs it, on an engine worker
// where one exists: allocated zero-filled and every page written once, so that
// no presented frame pays for the allocation or for the first touch of a
// picture. The worker publishes it with a release store of the state; the
// main thread takes the pointers over once it sees kQd2RingReady. It is never
// freed.
static std::atomic<int> s_ring_state{kQd2RingIdle};
// Written before the release store and read after the matching acquire load, so these plain
// pointers need no lock.
static Qd2Picture* s_made_pictures;  // written by the preparing job before kQd2RingReady
static DuravurMachine* s_made_view;
static DuravurWorker* s_ring_worker;

static void touch_pages(void* p, size_t bytes) {
  // volatile keeps the compiler from dropping the writes as useless; they store the zeros that
  // calloc already promises.
  volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < bytes; i += 4096) b[i] = 0;
  if (bytes) b[bytes - 1] = 0;
}

static void prepare_ring_job(void*) {
  const size_t bytes = size_t(kQd2PictureCount) * sizeof(Qd2Picture);
  Qd2Picture* pictures = static_cast<Qd2Picture*>(std::calloc(kQd2PictureCount, sizeof(Qd2Picture)));
  DuravurMachine* view = static_cast<DuravurMachine*>(std::calloc(1, sizeof(DuravurMachine)));
  // Both blocks or neither: free accepts null, so one failed allocation releases the other.
  if (!pictures || !view) {
    std::free(pictures);
    std::free(view);
    std::fprintf(stderr, "[qd2] 60 fps races: cannot allocate the picture ring (%zu MB); races are drawn at the "
                 "stock rate\n", bytes >> 20);
    s_ring_state.store(kQd2RingFailed, std::memory_order_release);
    return;
  }
  touch_pages(pictures, bytes);
  touch_pages(view, sizeof(DuravurMachine));
  s_made_pictures = pictures;
  s_made_view = view;
  // Must stay the last step, because a thread that sees this state uses the pointers and expects
  // the pages to be touched.
  s_ring_state.store(kQd2RingReady, std::memory_order_release);
}

void qd2_race60_prepare() {
  const int state = s_ring_state.load(std::memory_order_acquire);
  // Repeated calls are harmless while the job runs or after it is done. After a failure the state
  // is neither of these, so a new call tries again.
  if (state == kQd2RingPreparing || state == kQd2RingReady) return;
  s_ring_state.store(kQd2RingPreparing, std::memory_order_relaxed);
  if (!s_ring_worker) s_ring_worker = duravur_worker_create();
  if (s_ring_worker)
    duravur_worker_submit(s_ring_worker, prepare_ring_job, nullptr);
  else
    prepare_ring_job(nullptr);  // one CPU: made here and now
}

int qd2_race60_ring_state() { return s_ring_state.load(std::memory_order_acquire); }

// 1 once the ring is ready, taking the worker's pointers over (main thread).
static int ring_ready() {
  // Once taken over, the pointers stay set and the atomic need not be read again.
  if (s_pictures) return 1;
  if (s_ring_state.load(std::memory_order_acquire) != kQd2RingReady) return 0;
  s_view = s_made_view;
  s_pictures = s_made_pictures;
  return 1;
}

// Blocks until the worker is idle, then takes the ring over; returns 0 if the allocation failed or
// was never requested.
int qd2_race60_wait_ring() {
  duravur_worker_wait_idle(s_ring_worker);
  return ring_ready();
}

void qd2_race60_close_road_audit() {
  if (s_road_audit) std::fclose(s_road_audit);
  s_road_audit = nullptr;
}

// Forgets the stored pictures but keeps their memory. Because the current slot is no longer in
// use, the next race frame starts a new picture even if its key is unchanged.
void qd2_race60_invalidate() {
  if (s_pictures)
    for (int i = 0; i < kQd2PictureCount; ++i) s_pictures[i].in_use = 0;
  Qd2Race60& r = g_qd2_race60;
  r.capture_picture = 0;
  r.from_picture = r.to_picture = -1;
  // The scratch record must not pass for a copy of a slot that will be filled again.
  s_view_picture = s_view_line = -1;
}

[[noreturn]] static void audit_fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", duravur_shown_text(what).c_str(), std::strerror(errno));
  std::exit(1);
}

static void audit_write(const void* p, size_t n) {
  // A short write ends the program, so a truncated audit is not mistaken for a complete one.
  if (std::fwrite(p, 1, n, s_road_audit) != n) audit_fail("road audit write");
}

static void open_road_audit() {
  const char* dir = std::getenv("QD2_ROAD_AUDIT_DIR");
  if (!dir || !*dir) return;
  const Qd2Race60& r = g_qd2_race60;
  char path[4096];
  // One file for each presented frame; frame_setup closes the one before.
  std::snprintf(path, sizeof path, "%s/frame-%06llu.road", dir, (unsigned long long)g_qd2_video.present_frame);
  s_road_audit = duravur_open_trace_file(path, "wb");
  if (!s_road_audit) audit_fail(path);
  const int32_t head[9] = {int32_t(uint32_t(g_qd2_video.present_frame)),
                           int32_t(s_pictures[r.from_picture].stamp),
                           int32_t(s_pictures[r.to_picture].stamp),
                           r.phase_num,
                           r.phase_den,
                           -384,
                           1024,
                           140,
                           73};
  audit_write("QD2ROAD1", 8);
  audit_write(head, sizeof head);
}

// One audit row: plane B row, scroll and the plane B pixels at -384 .. 639.
static void audit_row(const DuravurVdp& v, int line, int h) {
  const uint32_t row = uint32_t(plane_b_row(v, line));
  const uint32_t hs = uint32_t(h);
  uint8_t px[1024];
  const uint32_t base = uint32_t(v.reg[4] & 7) << 13;
  const int y = line + (v.vsram[1] & 0x3FF);
  for (int k = 0; k < 1024; ++k) {
    const int x = k - 384;
    int col;
    if (row > 447)
      col = x - h;
    else if (row >= 432)
      col = (x < 0 ? 0 : x > 255 ? 255 : x) - h;
    else {
      // Follows the three-band column rule of band_plane_b, here on a stored record instead of the
      // live machine.
      col = x - w128(h);
      col = col < -256 ? -256 : col > 255 ? 255 : col;
    }
    px[k] = plane_pixel(v, base, col, y);
  }
  // A row is 4 + 4 + 1024 = 1032 bytes, and each audited line writes three of them.
  audit_write(&row, 4);
  audit_write(&hs, 4);
  audit_write(px, sizeof px);
}

// ---------------------------------------------------------------- lines

static void frame_setup(DuravurMachine* machine, int native_w) {
  Qd2Race60& r = g_qd2_race60;
  // Reset first, so that after an early return no picture is captured and the frame is drawn
  // plainly.
  r.capture_picture = 0;
  r.from_picture = r.to_picture = -1;
  qd2_race60_close_road_audit();
  if (!g_qd2_video.race60) return;
  if (s_frame_overdue || native_w != 256 || !qd2_race_raster(machine, native_w, 1)) return;
  if (!ring_ready()) {
    // Nobody asked for the ring before this race frame: ask now and draw
    // plainly until it is there (the frame never makes it itself).
    if (s_ring_state.load(std::memory_order_acquire) == kQd2RingIdle) qd2_race60_prepare();
    return;
  }
  const uint64_t frame = g_qd2_video.present_frame;
  const uint32_t key = mem32(kPictureKeyAddress);
  // A changed key marks a new race picture. While it stays the same, further frames repeat the
  // picture and nothing is captured.
  if (key != r.picture_key || !s_pictures[r.picture_index].in_use) {
    // Moves on round the ring and so overwrites the oldest slot.
    r.picture_index = (r.picture_index + 1) % kQd2PictureCount;
    r.picture_key = key;
    s_pictures[r.picture_index].in_use = 1;
    s_pictures[r.picture_index].stamp = frame;
    // This slot is about to be refilled, so a scratch copy made from its old contents is no longer
    // valid.
    if (s_view_picture == r.picture_index) s_view_picture = s_view_line = -1;
    qd2_actors_select_scene(&machine->vdp);
    if (g_qd2_actors.shown)
      std::memcpy(&s_pictures[r.picture_index].scene, g_qd2_actors.shown, sizeof(ActorScene));
    else
      std::memset(&s_pictures[r.picture_index].scene, 0, sizeof(ActorScene));
    // Tells the scanline function to store all lines of this frame.
    r.capture_picture = 1;
  }
  if (frame < uint64_t(kDelay)) return;
  uint64_t stamps[kQd2PictureCount];
  int used[kQd2PictureCount];
  for (int i = 0; i < kQd2PictureCount; ++i) stamps[i] = s_pictures[i].stamp, used[i] = s_pictures[i].in_use;
  int from, to, num, den, rev;
  if (!qd2_race60_select(stamps, used, kQd2PictureCount, frame, &from, &to, &num, &den, &rev)) return;
  // from_picture of 0 or more is the sign that lines are to be synthesized.
  r.from_picture = from, r.to_picture = to, r.phase_num = num, r.phase_den = den, r.mix_reverse = rev;
  const ActorScene& sf = s_pictures[from].scene;
  const ActorScene& st = s_pictures[to].scene;
  // The base scene comes first, so the two are swapped when the later picture is the nearer one.
  qd2_race60_mix_scene(rev ? st : sf, rev ? sf : st, num, den, rev, &s_mixed_scene);
  open_road_audit();
}

static void synthesize(DuravurMachine* machine, int L, uint32_t* dst, int dst_w) {
  Qd2Race60& r = g_qd2_race60;
  const Qd2Picture& pf = s_pictures[r.from_picture];
  const Qd2Picture& pt = s_pictures[r.to_picture];
  const DuravurVdp& F = pf.vdp_lines[L];
  const DuravurVdp& T = pt.vdp_lines[L];
  // Must be the same rule as in the selection, because the scene was mixed with that choice of
  // base.
  const int rev = 2 * r.phase_num >= r.phase_den;
  const DuravurVdp& B = rev ? T : F;
  const DuravurVdp& O = rev ? F : T;
  const int h = qd2_race60_blend_scroll(F, T, pf.road_lines[L], pt.road_lines[L], L, r.phase_num, r.phase_den, rev);

  // The stored picture stays untouched: the line is drawn from a scratch copy
  // of the base record carrying the blended scroll and sprite positions.
  DuravurVdp& V = s_view->vdp;
  const int bp = rev ? r.to_picture : r.from_picture;
  // The scratch record equals the line above of the same picture, so copying the VRAM chunks
  // marked as changed is enough. This avoids moving 64 KB for each line.
  if (s_view_picture == bp && s_view_line == L - 1) {
    const uint16_t changed = s_pictures[bp].vram_changed[L];
    for (int k = 0; k < 16; ++k)
      if (changed >> k & 1) std::memcpy(V.vram + k * kChunk, B.vram + k * kChunk, kChunk);
    // Copies all that follows the VRAM, and so depends on vram being the first member of
    // DuravurVdp.
    std::memcpy(reinterpret_cast<uint8_t*>(&V) + sizeof V.vram, reinterpret_cast<const uint8_t*>(&B) + sizeof B.vram,
                sizeof V - sizeof V.vram);
  } else {
    std::memcpy(&V, &B, sizeof V);
  }
  s_view_picture = bp, s_view_line = L;
  Qd2Undo undo;
  const uint32_t ha = qd2_race60_hscroll_b_address(V, L);
  // Saved before the write. The entry may also serve other lines in the modes that share one, so
  // the change must not outlast this line.
  undo.save(V, ha);
  vram_put16(V, ha, uint16_t((vram16(V, ha) & ~0x3FF) | h));
  // The weight is the share of the other picture, thus den - num when the later one is the base.
  qd2_race60_blend_sprites(V, O, rev ? r.phase_den - r.phase_num : r.phase_num, r.phase_den, &undo);

  uint8_t idx[512];
  const CapturedRow* saved_layers = g_qd2_line.filter_layers;
  // Above scale 1 the separate layers are captured and handed to the filter; otherwise, or if the
  // capture fails, the line is rendered directly and the filter gets none.
  if (qd2_highres_scale() > 1 && capture_scanline(&V, L, &s_filtered_raster)) {
    gvdp_compose_captured(&s_filtered_raster, idx);
    g_qd2_line.filter_layers = &s_filtered_raster;
  } else {
    gvdp_render_scanline(&V, L, idx);
    g_qd2_line.filter_layers = nullptr;
  }
  uint32_t argb[256];
  for (int i = 0; i < 256; ++i) {
    const int c = idx[i];
    // The two high bits of a pixel pick a block of 512 colours and the low six the palette entry:
    // 70 means block 1, entry 6. Values from 192 up are black.
    argb[i] = c >= 192 ? 0xFF000000u : duravur_dac_colors[(c >> 6) * 512 + int(gvdp_dac_index(V.cram[c & 63]))];
  }
  const ActorScene* saved_shown = g_qd2_actors.shown;
  // Swapped in only for this call and put back afterwards, so code that runs later sees the live
  // scene and layers again.
  g_qd2_actors.shown = &s_mixed_scene;
  g_qd2_line.synthesizing = 1;
  qd2_video_scanline(s_view, L, argb, 256, dst, dst_w);
  g_qd2_line.synthesizing = 0;
  g_qd2_actors.shown = saved_shown;
  g_qd2_line.filter_layers = saved_layers;
  r.synthesized_lines += 1;
  (void)machine;

  // Must come before the undo, as the third row reads the blended scratch record.
  if (s_road_audit && L >= 140 && L <= 212) {
    audit_row(F, L, qd2_race60_hscroll_b(F, L));
    audit_row(T, L, qd2_race60_hscroll_b(T, L));
    audit_row(V, L, h);
  }
  // Makes the scratch record equal to the stored one again, which the chunk-wise copy for the next
  // line relies on.
  undo.restore(V);
}

void qd2_race60_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                         int dst_w) {
  Qd2Race60& r = g_qd2_race60;
  if (line == 0) frame_setup(machine, native_w);
  if (r.capture_picture) {
    // The picture arrays have 224 entries, so lines outside them are drawn plainly and not stored.
    if (line >= 224 || line < 0) {
      qd2_video_scanline(machine, line, native_row, native_w, dst, dst_w);
      return;
    }
    Qd2Picture& p = s_pictures[r.picture_index];
    const DuravurVdp& live = machine->vdp;
    uint16_t changed = 0xFFFF;
    if (line > 0) {
      const DuravurVdp& above = p.vdp_lines[line - 1];
      changed = 0;
      for (int k = 0; k < 16; ++k)
        if (std::memcmp(live.vram + k * kChunk, above.vram + k * kChunk, kChunk) != 0) changed |= uint16_t(1u << k);
    }
    p.vram_changed[line] = changed;
    // Capture comes before synthesis because the picture being stored can itself be the later end
    // of the blend. With stamps 100 and 105 at frame 105 the target is 102, and line L of the new
    // picture is needed as soon as it arrives.
    std::memcpy(&p.vdp_lines[line], &live, sizeof(DuravurVdp));
    p.road_lines[line] = qd2_race60_road_extent(machine->vdp, line);
  }
  // Tested again on each line, so a frame whose conditions change halfway falls back to the plain
  // picture for the lines concerned.
  if (g_qd2_video.race60 && line >= 0 && line < 224 && native_w == 256 && r.from_picture >= 0 && !s_frame_overdue &&
      qd2_race_raster(machine, native_w, 1)) {
    synthesize(machine, line, dst, dst_w);
    return;
  }
  qd2_video_scanline(machine, line, native_row, native_w, dst, dst_w);
}
