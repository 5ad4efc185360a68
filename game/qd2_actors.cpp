// Actor scene capture at the race's actor hook sites (see qd2_actors.h).
#include "game/qd2_actors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"
#include "runtime/host_file.h"
#include "runtime/vdp.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"

// QD2_ACTORS is read on first use (allowed -1 until then).
Qd2Actors g_qd2_actors = [] {
  // The -1 markers matter because zero is meaningful in both fields: an allowed of 0 reads as
  // switched off, and a current_actor of 0 is the first entry of building.actors.
  Qd2Actors s{};
  s.allowed = -1;
  s.current_actor = -1;
  return s;
}();

// Guest work-RAM variables the actor routines use.
static constexpr uint32_t kViewTileSelect = gram::view_tile_select;  // word
static constexpr uint32_t kActorKind = gram::actor_kind;  // word, low byte used
static constexpr uint32_t kActorDrawn = gram::actor_drawn;            // byte
static constexpr uint32_t kSpriteListIndex = gram::sprite_list_index;  // word
static constexpr uint32_t kSpriteListPtr = gram::sprite_list_ptr;      // long
static constexpr uint32_t kViewSpriteY = gram::view_sprite_y;          // word
static constexpr uint32_t kViewHeight = gram::view_height;        // word
static constexpr uint32_t kRoadTablePtr = gram::road_table_ptr;  // long
static constexpr uint32_t kClipWord = gram::actor_clip_line;
static constexpr uint32_t kTopWord = gram::actor_clip_top;
static constexpr uint32_t kTileOr = gram::actor_priority_word;
static constexpr uint32_t kCarLimit = 0xFF8E93;        // records above it are cars
static constexpr uint32_t kCarModelTable = 0x0057C8;   // 24 rows of 9 model indices

// Takes the low word as a signed value and drops the upper half, so 0x1234FFF0 becomes -16.
static int16_t sw(uint32_t v) { return int16_t(uint16_t(v)); }
// Reads one byte through the word access: an even address takes the high byte of its word, an odd
// one the low byte. For 0xFF1801 the word at 0xFF1800 is read and its low byte returned.
static uint32_t mem8(uint32_t a) { return (mem16(a & ~1u) >> ((a & 1) ? 0 : 8)) & 0xFF; }
// Accepts an address as a pointer to follow when its low 24 bits are non-zero, even, and below
// 0x100000 or from 0xFF0000 up. Pointers read from guest memory are checked with this before the
// capture code walks them.
static bool usable(uint32_t a) {
  a &= 0xFFFFFF;
  return a != 0 && !(a & 1) && (a < 0x100000 || a >= 0xFF0000);
}
// Gates the scene half of qd2_actors_hook: clearing, piece collection and commit. The per-actor
// notes taken in actor_site do not depend on it.
static int scene_condition() {
  return g_qd2_video.mode != 0 || g_qd2_video.race60_latch || qd2_video_overscan_wanted();
}
// The answer is cached in the shared state, so a change of the environment after the first call
// has no effect. An unset variable means allowed, as does a value that does not begin with '0'.
static int actors_allowed() {
  Qd2Actors& s = g_qd2_actors;
  if (s.allowed < 0) {
    const char* v = std::getenv("QD2_ACTORS");
    s.allowed = !v || v[0] != '0';
  }
  return s.allowed;
}

// Declared early because the log's memory is defined further down, while the reset below has to
// clear it.
static void evidence_forget();

// Clears the scene history and the shown pointer into it together, and then calls the preparation
// with null arguments, which frees the cached pixels and drops the pointer to the last prepared
// set.
void qd2_actors_reset() {
  evidence_forget();
  Qd2Actors& s = g_qd2_actors;
  // Carried over the memset: a zeroed value would read as an explicit "not allowed" and turn
  // capture off after the first reset.
  const int allowed = s.allowed;
  std::memset(&s, 0, sizeof s);
  s.allowed = allowed;
  s.current_actor = -1;
  s.shown = nullptr;
  qd2_actors_prepare(nullptr, nullptr);
}

// Leaves native_piece_count alone, so the scene-start case in qd2_actors_hook zeroes that itself.
// The sprite list and serial are rewritten by commit_scene.
static void clear_set(ActorScene& b) {
  b.actor_count = b.piece_total = b.dropped = b.native_objects = 0;
  std::memset(b.actors, 0, sizeof b.actors);
  std::memset(b.model_pieces, 0, sizeof b.model_pieces);
}

// Combines a piece's tile word with the part flags. The flip bits are XORed, so two flips cancel:
// tile 0x0805 with flags 0x0800 gives 0x0005. The tile's own top three bits are dropped and those
// of the flags pass through. The guest's current priority word is ORed in, and a non-zero drawn
// byte forces bit 15, so the result depends on when this is called.
static uint16_t piece_tile(uint32_t tile, uint32_t flags) {
  uint32_t t = ((tile & 0x1800) ^ flags) + (tile & 0x07FF);
  t |= mem16(kTileOr);
  if (mem8(kActorDrawn)) t |= 0x8000;
  return uint16_t(t);
}

// Copies the model at the given index of the record's table into set->model_pieces and returns 1,
// or returns 0 when a pointer, count or index is out of range or the model has no pieces.
// piece_total moves on only when the end marker is reached, so pieces written by a failed attempt
// are overwritten by the next capture.
int qd2_actors_capture_model(ActorScene* set, uint32_t record, uint32_t index, uint32_t* list_out, uint16_t* first,
                             uint16_t* count) {
  const uint32_t base = mem32(record) & 0xFFFFFF, table = mem32(record + 4) & 0xFFFFFF;
  const uint32_t flags = mem16(record + 8);
  if (!usable(base) || !usable(table) || index >= 40) return 0;
  const uint32_t list = mem32(table + index * 4) & 0xFFFFFF;
  if (!usable(list)) return 0;
  const uint32_t start = set->piece_total;
  uint32_t n_total = 0;
  // A model is a list of ten-byte parts (header offset, x, y, flags, end word), closed by an end
  // word of 0x8888. The cap of 16 ends the walk when no marker turns up, and the model is then
  // refused.
  for (int part = 0; part < 16; ++part) {
    const uint32_t p = list + uint32_t(part) * 10;
    const uint32_t e = mem16(p), px = mem16(p + 2), py = mem16(p + 4), pflags = mem16(p + 6), end = mem16(p + 8);
    // The part's header lies at base + e, with its piece count at +8 and a long at +10 that is
    // again relative to base.
    const uint32_t n = mem16(base + e + 8);
    const uint32_t pieces = (base + mem32(base + e + 10)) & 0xFFFFFF;
    // Checked before the part's pieces are written, so the array cannot be overrun even when
    // earlier parts have nearly filled it.
    if (!usable(pieces) || n > 128 || start + n_total + n > uint32_t(kQd2MaxModelPieces)) return 0;
    const uint32_t f = pflags | flags;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t a = pieces + k * 8;
      const int F = sw(mem16(a)), D = sw(mem16(a + 6));
      const uint32_t size = mem8(a + 2), B = mem16(a + 4);
      const int w = int((size >> 2) & 3) * 8 + 8;
      ModelPiece& m = set->model_pieces[start + n_total + k];
      // A set 0x0800 flag mirrors the piece about the model's origin, which needs its width too.
      // With px 0, D 4 and w 16 the plain piece spans 4 to 20 and the mirrored one -20 to -4.
      m.x = int16_t((f & 0x0800) ? sw(px) - w - D : D - sw(px));
      m.y = int16_t(F - sw(py));
      m.tile = piece_tile(B, f);
      m.size = uint8_t(size & 15);
      // The art cache compares pieces with memcmp, so this field must hold the same value in equal
      // pieces.
      m.zero = 0;
    }
    n_total += n;
    if (end == 0x8888) {
      set->piece_total += n_total;
      if (list_out) *list_out = list;
      if (first) *first = uint16_t(start);
      if (count) *count = uint16_t(n_total);
      return n_total > 0;
    }
  }
  return 0;
}

// Promoted model of a car: the row of the size table holding m, mapped to row 0.
static void car_promotion(uint32_t m, uint8_t* model, uint8_t* level) {
  // The first row that holds m wins. If m occurs there more than once, the position nearest column
  // 4 is taken, the lower one on a tie: hits at 2 and 5 give 5.
  for (int row = 0; row < 24; ++row) {
    int best = -1;
    for (int pos = 0; pos < 9; ++pos)
      if (mem8(kCarModelTable + uint32_t(row * 9 + pos)) == m && (best < 0 || std::abs(pos - 4) < std::abs(best - 4)))
        best = pos;
    if (best < 0) continue;
    *level = uint8_t(row);
    // In row 0 the model is already the promoted one and stands for itself. For a later row the
    // column is carried up: m found in row 5 at position 2 yields the model at row 0, position 2,
    // with level 5.
    if (row == 0) {
      *model = uint8_t(m);
      return;
    }
    bool all_equal = true;
    for (int pos = 1; pos < 9; ++pos)
      all_equal = all_equal && mem8(kCarModelTable + uint32_t(row * 9 + pos)) == mem8(kCarModelTable + uint32_t(row * 9));
    *model = uint8_t(mem8(kCarModelTable + uint32_t(all_equal ? 4 : best)));
    // Falling out of the loop instead means that no row holds m; the car then keeps m as both
    // model and level.
    return;
  }
  *model = uint8_t(m);
  *level = uint8_t(m);
}

// For these kinds record_actor takes model 0 as the promoted model and stores the guest's own
// model index as the level.
static bool promotes_to_zero(uint32_t kind) {
  static constexpr uint8_t kKinds[] = {0x80, 0x81, 0x85, 0x86, 0x93, 0x94, 0x96, 0x97,
                                       0x99, 0x9A, 0xA1, 0xA2, 0xA3, 0xA4, 0xF0};
  for (uint8_t k : kKinds)
    if (k == kind) return true;
  return false;
}

// Runs when the guest dispatches an object and joins the noted request with the current registers.
// The object ends up as a captured actor, as a native object left to the guest's sprites, or as
// dropped. In the last two cases current_actor stays -1, so the pieces emitted next belong to no
// actor.
static void record_actor(bool two_player) {
  Qd2Actors& s = g_qd2_actors;
  ActorScene& b = s.building;
  // The request is copied and its path cleared at once, so it serves one dispatch at most. A later
  // dispatch without a fresh request is counted as a native object.
  ActorRequest req = s.pending;
  s.pending.path = 0;
  s.current_actor = -1;
  const uint32_t a1 = g_cpu.A[1] & 0xFFFFFF;
  const uint32_t kind = mem16(kActorKind) & 0xFF;
  const uint32_t select = mem16(kViewTileSelect);
  const bool excluded_kind = kind == 0x82 || kind == 0x83 || kind == 0x84 || kind == 0x8A || kind == 0xBD ||
                             kind == 0xF8 || kind == 0xF9 || kind == 0xFC || kind == 0xFD;
  // The request must carry the same record address and the same low word of D1 as this dispatch;
  // otherwise its sub-pixel values would belong to another object.
  if (two_player || req.path == 0 || req.a1 != a1 || (req.d1 & 0xFFFF) != (g_cpu.D[1] & 0xFFFF) ||
      select == 0xFD66 || select == 0xFFFE || excluded_kind || !usable(a1) ||
      (a1 > kCarLimit && select == mem16(gram::player1_slot))) {
    b.native_objects += 1;
    return;
  }
  if (b.actor_count >= uint32_t(kQd2MaxActors)) {
    b.dropped += 1;
    return;
  }
  CapturedActor a{};
  const uint32_t m = g_cpu.D[7] & 0xFF;
  a.car = a1 > kCarLimit;
  if (a.car) {
    car_promotion(m, &a.model, &a.level);
    a.fallback = 0;
  } else if (promotes_to_zero(kind)) {
    a.model = 0, a.fallback = 0, a.level = uint8_t(m);
  } else {
    // The fallback code tells why an actor is not drawn from a promoted model: 0 is none, 1 a kind
    // without promotion, 2 a promoted model that could not be captured. qd2_actors_prepare adds 3
    // for art that could not be rastered and 4 for promoted art smaller than the guest's.
    a.model = uint8_t(m), a.fallback = 1, a.level = uint8_t(m);
  }
  const int vsy = sw(mem16(kViewSpriteY));
  a.kind = uint8_t(kind);
  a.guest_model = uint8_t(m);
  a.path = uint8_t(req.path);
  a.lateral = int16_t(req.b314_d1);
  a.object = uint16_t(kind == 0x81 ? mem8(0xFF1801) : mem16(kViewTileSelect));
  // Cars are identified by their object number. Others use depth in 16.16 form plus the request
  // long times 16: d0 0x20 with b314_d2 0x8000 and a zero long gives 0x00108000, matching a depth
  // of 16.5.
  a.identity = a.car ? a.object : (((req.d0 >> 1) << 16) + (req.b314_d2 & 0xFFFF) + (mem32(gram::actor_request_long) << 4));
  a.record = a1;
  a.record_long = mem32(a1);
  a.guest_x = int16_t(sw(g_cpu.D[1]) + 128);
  a.guest_y = int16_t(sw(g_cpu.D[2]) + vsy - 128);
  a.clip = int16_t(vsy + sw(mem16(kClipWord)) - 128);
  // Emission follows the dispatch, so this actor's pieces start at the present end of the native
  // list.
  a.first_piece = uint16_t(b.native_piece_count);
  a.record_flags = uint16_t(mem16(a1 + 8));
  a.guest_scale = uint16_t(mem16(gram::actor_size));
  a.scale4 = uint16_t(req.d4);
  // The request registers hold the whole part in the low word and the fraction in the high word. A
  // d1 of 0x8000000A gives 10 + 128 + 0.5 = 138.5.
  a.anchor_x = double(sw(req.d1 + 128)) + double(req.d1 >> 16) / 65536.0;
  double y = double(sw(req.d2));
  // The high word of d2 is taken as a fraction for path 1 alone; for path 2 y stays whole until
  // the elevation is subtracted.
  if (req.path == 1) y += double(req.d2 >> 16) / 65536.0;
  const double vh = double(sw(mem16(kViewHeight))) - 2.0;
  if (y > vh) y = vh;
  // Elevation is scaled by the actor's size without integer rounding: elevation 32, size 0x8000
  // and shift 2 lift it by 32 * 0.5 / 4 = 4 lines. The mask of 63 follows the 68000, which takes
  // register shift counts modulo 64.
  y -= double(sw(mem16(gram::actor_elevation))) * double(mem16(gram::actor_size)) / 65536.0 /
       std::ldexp(1.0, int(mem8(gram::actor_height_shift + 1) & 63));
  y += vsy - 128;
  // Keeps the fine position inside the guest's own line, from guest_y to guest_y + 255/256, so the
  // anchor adds a fraction but cannot move the actor to another line.
  a.anchor_y = y < a.guest_y ? a.guest_y : y > a.guest_y + 255.0 / 256.0 ? a.guest_y + 255.0 / 256.0 : y;
  a.depth = double(req.d0 >> 1) + double(req.b314_d2 & 0xFFFF) / 65536.0;
  const uint32_t road = mem32(kRoadTablePtr) & 0xFFFFFF;
  // Interpolates between two neighbouring words of the road table: 100 and 110 with a fraction of
  // 0x4000 give 102.5. The limit of 0xFD keeps the second word within the first 128 entries.
  if (usable(road) && req.d0 <= 0xFD) {
    const double p = mem16(road + (req.d0 & ~1u)), q = mem16(road + (req.d0 & ~1u) + 2);
    a.projection = p + (q - p) * double(req.b314_d2 & 0xFFFF) / 65536.0;
  } else {
    a.projection = mem16(gram::actor_size);
  }
  const uint32_t t = mem32(a.car ? gram::road_sub_d_ptr : gram::road_sub_c_ptr) & 0xFFFFFF;
  // Zero means that no continuous size is known, and qd2_actors_prepare then uses the stepped one.
  a.continuous_size = 0;
  if (usable(t) && usable(road)) {
    // Finds the first run of zero words in the size table and takes the road values at its start
    // and just past its end. Their geometric mean is the projection at which the size is 1: values
    // 100 and 400 give 200, so a projection of 150 yields 0.75.
    int first = -1, last = -1;
    for (int i = 0; i < 127; ++i) {
      if (mem16(t + uint32_t(i) * 2) == 0) {
        if (first < 0) first = i;
        last = i;
      } else if (first >= 0) {
        break;
      }
    }
    if (first >= 0) {
      const double prod = double(mem16(road + uint32_t(first) * 2)) * double(mem16(road + uint32_t(last + 1) * 2));
      if (prod > 0) a.continuous_size = a.projection / std::sqrt(prod);
    }
  }
  // The guest's own model is needed as the reference for position and size, so the actor is given
  // up without it. A failed promoted model is less serious: the guest's pieces stand in for it
  // below.
  if (!qd2_actors_capture_model(&b, a1, m, &a.guest_list, &a.guest_first, &a.guest_count)) {
    b.dropped += 1;
    return;
  }
  if (!qd2_actors_capture_model(&b, a1, a.model, &a.promoted_list, &a.promoted_first, &a.promoted_count)) {
    a.fallback = 2;
    a.promoted_list = a.guest_list, a.promoted_first = a.guest_first, a.promoted_count = a.guest_count;
    a.model = uint8_t(m);
  }
  a.high = uint8_t(b.model_pieces[a.guest_first].tile >> 15);
  b.actors[b.actor_count] = a;
  // Set last, once the actor is stored, because emit_pieces copies this index into the pieces that
  // follow.
  s.current_actor = int(b.actor_count);
  b.actor_count += 1;
}

// Repeats the guest's piece emission from its registers and records the pieces in screen
// coordinates, 128 less than the sprite table's y. The acceptance test must agree with the
// guest's, since qd2_actors_select_scene later looks for these pieces among the real sprites.
static void emit_pieces() {
  Qd2Actors& s = g_qd2_actors;
  ActorScene& b = s.building;
  const uint32_t d7 = g_cpu.D[7] & 0xFFFF;
  if (d7 > 128) return;
  const uint32_t a0 = g_cpu.A[0] & 0xFFFFFF, a1 = g_cpu.A[1] & 0xFFFFFF;
  int x0 = sw(g_cpu.D[1]);
  const int y0 = sw(g_cpu.D[2]) - sw(mem16(a0));
  const uint32_t flags = (g_cpu.D[5] & 0xFFFF) | mem16(a0 + 2);
  // The horizontal shift in D6 changes sign with the flip flag of the part header alone, while the
  // pieces below are mirrored by the combined flags.
  if (mem16(kViewTileSelect) != 0xFD66) x0 += (mem16(a0 + 2) & 0x0800) ? sw(g_cpu.D[6]) : -sw(g_cpu.D[6]);
  const int clip = sw(mem16(kClipWord)), top = sw(mem16(kTopWord));
  const int vsy = sw(mem16(kViewSpriteY));
  const uint8_t kind = uint8_t(mem16(kActorKind));
  for (uint32_t k = 0; k < d7; ++k) {
    const uint32_t p = a1 + k * 8;
    const uint32_t size = mem8(p + 2), extra = mem8(p + 3);
    const int w = int((size >> 2) & 3) * 8 + 8, h = int(size & 3) * 8 + 8;
    const int off = sw(mem16(p + 6));
    const int x = (flags & 0x0800) ? x0 - off - w : x0 + off;
    const int y = y0 + sw(mem16(p));
    // A piece is kept when its top, and its top plus the extra byte, lie above the clip line and
    // its bottom lies below the top line. With clip 100, y 95 and extra 8 it is skipped, as 103 is
    // not below 100.
    if (!(y < clip && y + int(extra) < clip && y + h > top)) continue;
    if (b.native_piece_count >= uint32_t(kQd2MaxNativePieces)) {
      s.overflow += 1;
      return;
    }
    NativePiece& n = b.native_pieces[b.native_piece_count++];
    n = NativePiece{x, y + vsy - 128, piece_tile(mem16(p + 4), flags), size & 15, s.current_actor, kind, {0, 0, 0}};
  }
}

// Stores the finished scene with a copy of the guest's sprite list, which later identifies the
// scene in video memory.
static void commit_scene() {
  Qd2Actors& s = g_qd2_actors;
  ActorScene& b = s.building;
  const uint32_t i = mem16(kSpriteListIndex);
  if (i > 0x7F) return;
  // The list runs from entry i up to entry 126, so i = 120 gives 7 entries or 56 bytes, and i =
  // 127 an empty list that the scene selection skips. The cap of 512 bytes is 64 sprites.
  b.sprite_bytes = (127 - i) * 8 > 512 ? 512 : (127 - i) * 8;
  const uint32_t src = mem32(kSpriteListPtr) + i * 8;
  for (uint32_t k = 0; k < b.sprite_bytes; ++k) b.sprite_list[k] = g_ram[(src + k) & 0xFFFF];
  // Counting up before storing keeps serial 0 free to mark an unused history slot. Four scenes are
  // held: serial 5 goes to slot 1 and replaces serial 1.
  s.serial += 1;
  b.scene_serial = s.serial;
  std::memcpy(&s.history[s.serial % 4], &b, sizeof b);
}

// ---------------------------------------------------------------- evidence log

// QD2_ACTOR_LOG: one line per table change (T), new actor record (D) with its
// models (M), dispatched object (O) and emitted piece list (H). Opened at the
// first actor site of a one-player race; flushed after every site's lines.
static FILE* s_log;
static int s_log_checked;
static int s_table_known[2];
static uint32_t s_table_ptr[2], s_table_hash[2];
static constexpr int kMaxTriples = 96;
static uint32_t s_triples[kMaxTriples][3];
static int s_triple_count;

// Makes the tables and records count as new again, so an open log repeats its T, D and M lines
// after a reset.
static void evidence_forget() {
  s_table_known[0] = s_table_known[1] = 0;
  s_table_ptr[0] = s_table_ptr[1] = s_table_hash[0] = s_table_hash[1] = 0;
  s_triple_count = 0;
}

void qd2_actors_log_close() {
  if (s_log) std::fclose(s_log);
  s_log = nullptr;
  // Lets the next one-player actor site read QD2_ACTOR_LOG again and reopen the log.
  s_log_checked = 0;
}

// Returns the open log or null. A two-player race does not open it but still gets a log opened
// earlier, so callers test the player count themselves. A path that cannot be opened ends the
// program.
static FILE* evidence_log(bool one_player) {
  if (!s_log_checked && one_player) {
    s_log_checked = 1;
    const char* path = std::getenv("QD2_ACTOR_LOG");
    if (path && path[0]) {
      s_log = duravur_open_trace_file(path, "w");
      if (!s_log) {
        std::fprintf(stderr, "%s: %s\n", duravur_shown_text(path).c_str(), std::strerror(errno));
        std::exit(1);
      }
    }
  }
  return s_log;
}

static unsigned long long log_frame() { return (unsigned long long)g_qd2_video.present_frame; }

static void log_tables() {
  static constexpr uint32_t kTables[2] = {gram::road_sub_c_ptr, gram::road_sub_d_ptr};
  for (int i = 0; i < 2; ++i) {
    const uint32_t t = mem32(kTables[i]) & 0xFFFFFF;
    if (!usable(t)) continue;
    uint32_t h = 0;
    // A rolling hash over the 96 logged words detects a table rewritten in place, which the
    // pointer comparison alone would miss.
    for (uint32_t k = 0; k < 96; ++k) h = h * 31 + mem16(t + k * 2);
    if (s_table_known[i] && s_table_ptr[i] == t && s_table_hash[i] == h) continue;
    s_table_known[i] = 1, s_table_ptr[i] = t, s_table_hash[i] = h;
    std::fprintf(s_log, "T,%llu,%d,%06X", log_frame(), i, t);
    for (uint32_t k = 0; k < 96; ++k) std::fprintf(s_log, ",%d", sw(mem16(t + k * 2)));
    std::fputc('\n', s_log);
  }
}

// Remembers a record's (address, base, table) triple; false when it was
// already known or no more can be remembered.
static bool new_triple(uint32_t a1, uint32_t base, uint32_t table) {
  for (int i = 0; i < s_triple_count; ++i)
    if (s_triples[i][0] == a1 && s_triples[i][1] == base && s_triples[i][2] == table) return false;
  // Once 96 triples are remembered, further records get no D or M lines, though their O lines are
  // still written.
  if (s_triple_count >= kMaxTriples) return false;
  s_triples[s_triple_count][0] = a1, s_triples[s_triple_count][1] = base, s_triples[s_triple_count][2] = table;
  s_triple_count += 1;
  return true;
}

// One model's parts: header offset, position, flags, piece count and the
// pieces' extent and pattern range.
static void log_model(uint32_t a1, uint32_t base, uint32_t index, uint32_t list) {
  std::fprintf(s_log, "M,%06X,%u,%06X", a1, index, list);
  for (uint32_t part = 0; part < 12; ++part) {
    const uint32_t p = list + part * 10;
    const uint32_t e = mem16(p), flags = mem16(p + 6), end = mem16(p + 8);
    const uint32_t n = mem16(base + e + 8);
    if (n > 128) {
      std::fputs(",bad", s_log);
    } else {
      const uint32_t pieces = (base + mem32(base + e + 10)) & 0xFFFFFF;
      // The extents start reversed so that the first piece replaces them; a part with no pieces
      // prints these starting values unchanged.
      int x0 = 9999, y0 = 9999, x1 = -9999, y1 = -9999;
      uint32_t pat0 = 65535, pat1 = 0;
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t a = pieces + k * 8;
        const int y = sw(mem16(a)), x = sw(mem16(a + 6));
        const uint32_t size = mem8(a + 2), pattern = mem16(a + 4) & 0x7FF;
        const int wc = int((size >> 2) & 3) + 1, hc = int(size & 3) + 1;
        x0 = x < x0 ? x : x0, y0 = y < y0 ? y : y0;
        x1 = x + wc * 8 > x1 ? x + wc * 8 : x1, y1 = y + hc * 8 > y1 ? y + hc * 8 : y1;
        // A piece uses consecutive patterns, one per 8 by 8 cell: 2 by 3 cells from 0x100 end at
        // 0x105.
        const uint32_t last = pattern + uint32_t(wc * hc) - 1;
        pat0 = pattern < pat0 ? pattern : pat0, pat1 = last > pat1 ? last : pat1;
      }
      std::fprintf(s_log, ",%u:%d:%d:%04X:%u:%d:%d:%d:%d:%u:%u", e, sw(mem16(p + 2)), sw(mem16(p + 4)), flags, n, x0,
                   y0, x1, y1, pat0, pat1);
    }
    if (end == 0x8888) break;
  }
  std::fputc('\n', s_log);
}

static void log_dispatch() {
  const ActorRequest& r = g_qd2_actors.pending;
  const uint32_t a1 = g_cpu.A[1] & 0xFFFFFF;
  log_tables();
  if (usable(a1)) {
    const uint32_t base = mem32(a1) & 0xFFFFFF, table = mem32(a1 + 4) & 0xFFFFFF;
    if (new_triple(a1, base, table)) {
      std::fprintf(s_log, "D,%llu,%06X,%06X,%06X,%04X\n", log_frame(), a1, base, table, mem16(a1 + 8));
      if (usable(base) && usable(table))
        for (uint32_t i = 0; i < 40; ++i) {
          const uint32_t list = mem32(table + i * 4) & 0xFFFFFF;
          if (usable(list)) log_model(a1, base, i, list);
        }
    }
  }
  // A request that does not belong to this dispatch is logged with path 0, though its other values
  // are still printed.
  const bool matches = r.path != 0 && r.a1 == a1 && (r.d1 & 0xFFFF) == (g_cpu.D[1] & 0xFFFF);
  std::fprintf(s_log, "O,%llu,%02X,%04X,%06X,%d,%u,%u,%u,%u,%d,%u,%d,%d,%u,%u,%u,%d,%u,%d,%d,%d,%u,%u,%d\n",
               log_frame(), mem16(kActorKind) & 0xFF, mem16(kViewTileSelect), a1, matches ? int(r.path) : 0, r.d7,
               g_cpu.D[7] & 0xFFFF, r.d0, r.d3, sw(g_cpu.D[1]), r.d1 >> 16, sw(g_cpu.D[2]), sw(r.d2), r.d2 >> 16, r.d4,
               mem16(gram::actor_size), sw(mem16(gram::actor_elevation)), mem16(gram::actor_height_shift), sw(mem16(kClipWord)), sw(mem16(kViewHeight)),
               sw(mem16(gram::actor_frame_base)), mem8(kActorDrawn), mem16(kSpriteListIndex), sw(mem16(kViewSpriteY)));
}

static void log_pieces() {
  const uint32_t a0 = g_cpu.A[0] & 0xFFFFFF;
  std::fprintf(s_log, "H,%llu,%d,%d,%04X,%u,%u,%06X,%d,%d\n", log_frame(), sw(g_cpu.D[6]), sw(mem16(a0)),
               mem16(a0 + 2), mem16(a0 - 4), g_cpu.D[7] & 0xFFFF, g_cpu.A[1] & 0xFFFFFF, sw(g_cpu.D[1]),
               sw(g_cpu.D[2]));
}

// $00B42E and $00B4D6 note the actor request; $00B584 and $00B5FA write the
// log (only called while it is open).
static void evidence_hook(uint32_t pc) {
  switch (pc) {
    case 0x00B42E:
    case 0x00B4D6: {
      ActorRequest& r = g_qd2_actors.pending;
      r.d1 = g_cpu.D[1], r.d2 = g_cpu.D[2], r.d3 = g_cpu.D[3], r.d4 = g_cpu.D[4];
      // D1 and D2 are kept whole above because their high words carry fractions; D0 and D7 are
      // used as words.
      r.d0 = g_cpu.D[0] & 0xFFFF, r.d7 = g_cpu.D[7] & 0xFFFF, r.a1 = g_cpu.A[1] & 0xFFFFFF;
      r.path = pc == 0x00B42E ? 1 : 2;
      // Leaves before the flush, because actor_site also comes here for capture while no log is
      // open and s_log is null.
      return;
    }
    case 0x00B584:
      log_dispatch();
      break;
    case 0x00B5FA:
      log_pieces();
      break;
    default:
      return;
  }
  std::fflush(s_log);
}

// ---------------------------------------------------------------- actor sites

static void note_builder_entry() {
  // With the path cleared, a request counts as present only if $00B42E or $00B4D6 follows. Neither
  // of those touches the two b314 values, so they last until the dispatch.
  ActorRequest& r = g_qd2_actors.pending;
  r.path = 0;
  r.b314_d2 = g_cpu.D[2] & 0xFFFF;
  r.b314_d1 = sw(g_cpu.D[1]);
}

// Actor sites: per-actor capture when allowed at scale 2 or more, otherwise
// only what the evidence log needs while it is open.
static void actor_site(uint32_t pc) {
  Qd2Actors& s = g_qd2_actors;
  const bool one_player = mem16(gram::two_player_flag) == 0;
  const bool capture = actors_allowed() && qd2_highres_scale() >= 2;
  const bool log = evidence_log(one_player) != nullptr;
  switch (pc) {
    case 0x00B314:
      if ((capture || log) && one_player) note_builder_entry();
      break;
    case 0x00B42E:
    case 0x00B4D6:
      if ((capture || log) && one_player) evidence_hook(pc);
      break;
    case 0x00B584:
      // The log line must come before record_actor, which clears the pending path that the line
      // reports.
      if (log && one_player) evidence_hook(pc);
      if (capture) {
        record_actor(!one_player);  // sets current_actor
      } else {
        // Without capture nothing else consumes the request, so it is cleared here to keep it from
        // matching a later dispatch.
        if (log) s.pending.path = 0;
        s.current_actor = -1;
      }
      break;
    case 0x00B5FA:
      if (log && one_player) evidence_hook(pc);
      break;
    default:
      break;
  }
}

// Runs the actor sites first and the scene steps second. A scene is cleared at $0067EE, gains
// actors at $00B584 and their pieces at $00B5FA, and is committed at $006982.
int qd2_actors_hook(uint32_t pc) {
  Qd2Actors& s = g_qd2_actors;
  pc &= 0xFFFFFF;
  switch (pc) {
    case 0x00B314:
    case 0x00B42E:
    case 0x00B4D6:
    case 0x00B584:
    case 0x00B5FA:
      actor_site(pc);
      break;
    default:
      break;
  }
  if (!scene_condition()) return 0;
  switch (pc) {
    case 0x0067EE:
      s.building.native_piece_count = 0;
      s.current_actor = -1;
      clear_set(s.building);
      s.pending.path = 0;
      break;
    case 0x006982:
      commit_scene();
      break;
    case 0x00B5FA:
      if (mem16(gram::two_player_flag) == 0) emit_pieces();
      break;
    default:
      break;
  }
  return 0;
}

// Finds the newest stored scene whose sprite list equals the sprite table now in video memory,
// then links each of its pieces to a hardware sprite where one matches. Without such a scene,
// shown becomes null and no sprite counts as promoted.
void qd2_actors_select_scene(const DuravurVdp* vdp) {
  Qd2Actors& s = g_qd2_actors;
  // Register 5 gives the sprite table's address in units of 512 bytes: 0x5C stands for 0xB800.
  const uint32_t sat = uint32_t(vdp->reg[5] & 0x7F) << 9;
  const ActorScene* best = nullptr;
  for (const ActorScene& h : s.history) {
    if (h.scene_serial == 0 || h.sprite_bytes == 0 || sat + h.sprite_bytes > sizeof vdp->vram) continue;
    if (std::memcmp(h.sprite_list, vdp->vram + sat, h.sprite_bytes) != 0) continue;
    if (!best || h.scene_serial > best->scene_serial) best = &h;
  }
  s.shown = best;
  s.margin_pieces = s.matched_pieces = 0;
  if (!best) return;
  // The shown pointer is const, so the same slot is reached through the history array in order to
  // write its sprite map.
  ActorScene& sc = s.history[best - s.history];
  for (int k = 0; k < 64; ++k) sc.sprite_to_piece[k] = -1;
  // Walks from the last emitted piece back, and a sprite is claimed once. Of two identical pieces
  // the later one therefore takes the lower-numbered sprite.
  for (int p = int(sc.native_piece_count) - 1; p >= 0; --p) {
    const NativePiece& n = sc.native_pieces[p];
    const int w = int((n.size >> 2) & 3) * 8 + 8;
    // Every piece is matched (actors on screen too); pieces reaching into
    // the margins are counted as well.
    if (n.x < 0 || n.x + w > 256) s.margin_pieces += 1;
    for (int k = 0; k < 64; ++k) {
      if (sc.sprite_to_piece[k] >= 0) continue;
      const uint32_t a = sat + uint32_t(k) * 8;
      const int y = (vdp->vram[a] << 8 | vdp->vram[a + 1]) & 0x1FF;
      const uint32_t size = vdp->vram[a + 2] & 15;
      const uint32_t tile = uint32_t(vdp->vram[a + 4] << 8 | vdp->vram[a + 5]);
      const int x = (vdp->vram[a + 6] << 8 | vdp->vram[a + 7]) & 0x1FF;
      // Table positions are biased by 128 in both axes, so a piece at x = -20 matches a sprite at
      // 108.
      if (y - 128 == n.y && x == n.x + 128 && size == n.size && tile == n.tile) {
        sc.sprite_to_piece[k] = int16_t(p);
        s.matched_pieces += 1;
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- art cache

PreparedActor g_qd2_prepared[kQd2MaxActors];
int g_qd2_prepared_count;
ArtModel g_qd2_art_cache[kQd2ArtCacheSize];
int g_qd2_art_count;
// Set by qd2_actors_prepare and read by the raster function, which takes its pieces from here; the
// set must stay valid while models are rastered.
static const ActorScene* s_prepared_set;
static int s_continuous = -1;  // QD2_ACTOR_SIZE is not "stepped"

// Draws a model's pieces into one cropped bitmap and returns its cache index, reusing an entry
// with identical pieces. It returns -1 for a missing set, a bad range, a full cache, a box over
// 256 pixels a side, a fully transparent model or a failed allocation.
int qd2_actors_raster_model(const uint8_t* vram, uint32_t first, uint32_t count) {
  const ActorScene* set = s_prepared_set;
  // The range is tested by subtraction because first + count could wrap around in unsigned
  // arithmetic.
  if (!set || count == 0 || count > uint32_t(kQd2MaxModelPieces) || first > uint32_t(kQd2MaxModelPieces) - count)
    return -1;
  const ModelPiece* mp = set->model_pieces + first;
  for (int i = 0; i < g_qd2_art_count; ++i) {
    const ArtModel& a = g_qd2_art_cache[i];
    // The key holds up to 128 pieces; a longer model is compared with the
    // set's own pieces (the cache lives for one preparation of one set).
    const ModelPiece* key = a.count <= 128 ? a.key : set->model_pieces + a.first;
    if (a.count == count && std::memcmp(key, mp, count * sizeof(ModelPiece)) == 0) return i;
  }
  if (g_qd2_art_count >= kQd2ArtCacheSize) return -1;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
  for (uint32_t k = 0; k < count; ++k) {
    const int w = ((mp[k].size >> 2) & 3) * 8 + 8, h = (mp[k].size & 3) * 8 + 8;
    x0 = x0 < mp[k].x ? x0 : mp[k].x, y0 = y0 < mp[k].y ? y0 : mp[k].y;
    x1 = x1 > mp[k].x + w ? x1 : mp[k].x + w, y1 = y1 > mp[k].y + h ? y1 : mp[k].y + h;
  }
  const int bw = x1 - x0, bh = y1 - y0;
  // Must precede the memset, as the canvas holds 256 by 256 pixels and no more.
  if (bw > 256 || bh > 256) return -1;
  static uint8_t canvas[256 * 256];
  std::memset(canvas, 0, size_t(bw) * size_t(bh));
  for (uint32_t k = 0; k < count; ++k) {
    const ModelPiece& p = mp[k];
    const int wc = ((p.size >> 2) & 3) + 1, hc = (p.size & 3) + 1;
    const bool hf = p.tile & 0x0800, vf = p.tile & 0x1000;
    const uint8_t pal = uint8_t((p.tile >> 13) & 3), pri = uint8_t(p.tile >> 15);
    for (int py = 0; py < hc * 8; ++py)
      for (int px = 0; px < wc * 8; ++px) {
        const int sx = hf ? wc * 8 - 1 - px : px, sy = vf ? hc * 8 - 1 - py : py;
        // Cells within a piece run down the columns: in a piece 3 cells high, the pixel at sx 9,
        // sy 17 lies in cell 1 * 3 + 2 = 5.
        const uint32_t tile = (uint32_t(p.tile & 0x7FF) + uint32_t((sx >> 3) * hc + (sy >> 3))) & 0x7FF;
        const uint8_t b = vram[(tile * 32 + uint32_t(sy & 7) * 4 + uint32_t(sx & 7) / 2) & 0xFFFF];
        const int c = (sx & 1) ? (b & 15) : (b >> 4);
        // Stores priority in bit 7, palette in bits 4 and 5 and colour in the low four bits;
        // priority 1, palette 2, colour 5 gives 0xA5. Zero stays transparent, and a later piece
        // covers an earlier one.
        if (c) canvas[(p.y - y0 + py) * bw + (p.x - x0 + px)] = uint8_t(pri << 7 | pal << 4 | c);
      }
  }
  int cx0 = bw, cy0 = bh, cx1 = -1, cy1 = -1;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      if (canvas[y * bw + x]) {
        cx0 = x < cx0 ? x : cx0, cx1 = x > cx1 ? x : cx1;
        cy0 = y < cy0 ? y : cy0, cy1 = y > cy1 ? y : cy1;
      }
  if (cx1 < 0) return -1;
  ArtModel& a = g_qd2_art_cache[g_qd2_art_count];
  a.first = first, a.count = count;
  std::memcpy(a.key, mp, (count < 128 ? count : 128) * sizeof(ModelPiece));
  // The origin of the cropped art stays relative to the model's origin, so adding the guest
  // position gives screen coordinates.
  a.x0 = x0 + cx0, a.y0 = y0 + cy0, a.width = cx1 - cx0 + 1, a.height = cy1 - cy0 + 1;
  a.pixels = static_cast<uint8_t*>(std::malloc(size_t(a.width) * size_t(a.height)));
  if (!a.pixels) return -1;
  for (int y = 0; y < a.height; ++y)
    std::memcpy(a.pixels + y * a.width, canvas + (cy0 + y) * bw + cx0, size_t(a.width));
  return g_qd2_art_count++;
}

// ORs in one bit for each palette and priority found among the opaque pixels; the caller supplies
// masks that start at zero.
static void art_masks(int art, uint32_t* palette, uint32_t* priority) {
  const ArtModel& a = g_qd2_art_cache[art];
  for (int i = 0; i < a.width * a.height; ++i)
    if (const uint8_t p = a.pixels[i]) *palette |= 1u << ((p >> 4) & 3), *priority |= 1u << (p >> 7);
}

// Replaces the previous preparation entirely. The old pixels are freed first, so art indices from
// an earlier call are no longer valid. Null arguments, capture switched off or a scale below 2
// leave an empty result.
void qd2_actors_prepare(const uint8_t* vram, const ActorScene* set) {
  for (int i = 0; i < g_qd2_art_count; ++i) std::free(g_qd2_art_cache[i].pixels), g_qd2_art_cache[i].pixels = nullptr;
  g_qd2_art_count = 0;
  g_qd2_prepared_count = 0;
  s_prepared_set = set;
  if (!vram || !set || !actors_allowed() || qd2_highres_scale() < 2) return;
  if (s_continuous < 0) {
    const char* v = std::getenv("QD2_ACTOR_SIZE");
    s_continuous = !(v && std::strcmp(v, "stepped") == 0);
  }
  const uint32_t n = set->actor_count < uint32_t(kQd2MaxActors) ? set->actor_count : kQd2MaxActors;
  for (uint32_t i = 0; i < n; ++i) {
    // The slot is taken before anything can fail, so prepared entry i corresponds to actor i of
    // the set. sprite_promoted relies on this when it uses a piece's actor number as the index.
    PreparedActor& p = g_qd2_prepared[g_qd2_prepared_count++];
    p = PreparedActor{};
    p.actor = set->actors[i];
    CapturedActor& a = p.actor;
    const int g = qd2_actors_raster_model(vram, a.guest_first, a.guest_count);
    // Without guest art the entry stays unpromoted and the actor's own sprites remain in the
    // native row.
    if (g < 0) continue;
    int d = qd2_actors_raster_model(vram, a.promoted_first, a.promoted_count);
    if (d < 0) a.fallback = 3, d = g;
    const ArtModel& G = g_qd2_art_cache[g];
    const ArtModel& D = g_qd2_art_cache[d];
    p.guest_box[0] = a.guest_x + G.x0, p.guest_box[1] = a.guest_y + G.y0;
    p.guest_box[2] = p.guest_box[0] + G.width, p.guest_box[3] = p.guest_box[1] + G.height;
    // The ratio is taken along the promoted art's longer side, where rounding to whole pixels
    // weighs least: guest art 20 by 40 against promoted art 40 by 80 gives 40 / 80 = 0.5.
    float s = D.width < D.height ? float(G.height) / float(D.height) : float(G.width) / float(D.width);
    // Promoted art smaller than the guest's would have to be enlarged, so the guest's art is used
    // at its own size instead.
    if (s > 1.0f) {
      s = 1.0f, a.fallback = 4, a.model = a.guest_model, p.art = uint32_t(g);
    } else {
      p.art = uint32_t(d);
      if (g == d) a.model = a.guest_model;
    }
    p.stepped_size = s;
    // The computed size belongs to a truly promoted model, so an actor with a fallback code keeps
    // the stepped ratio.
    if (a.fallback == 0 && s_continuous && a.continuous_size > 0) {
      p.size = float(a.continuous_size), p.continuous = 1;
    } else {
      p.size = s;
    }
    p.promoted = 1;
    art_masks(g, &p.guest_palette_mask, &p.guest_priority_mask);
    art_masks(int(p.art), &p.palette_mask, &p.priority_mask);
  }
}

// ---------------------------------------------------------------- actor-free row

int16_t g_qd2_owners[256];
uint32_t g_qd2_stripped[256];
CapturedRow g_qd2_free_row;
int g_qd2_actor_audit = -1;

// Follows sprite to piece to actor to prepared entry; a missing link at any step leaves the sprite
// native.
static bool sprite_promoted(int sprite) {
  const ActorScene* sc = g_qd2_actors.shown;
  if (!sc || sprite >= 64) return false;
  const int piece = sc->sprite_to_piece[sprite];
  if (piece < 0 || piece >= kQd2MaxNativePieces) return false;
  const int a = sc->native_pieces[piece].actor;
  return a >= 0 && a < g_qd2_prepared_count && g_qd2_prepared[a].promoted;
}

// Rebuilds one screen line without the promoted actors. The sprite table is walked again to find
// which columns a promoted sprite covers, those columns get the sprite pixel behind it, and the
// line is composed anew. Results go to g_qd2_owners, g_qd2_stripped and g_qd2_free_row.
void qd2_actors_native_row(const DuravurVdp* vdp, const CapturedRow* layers, int line, int width,
                           const uint32_t* row) {
  if (width > 256) width = 256;
  if (width < 0) width = 0;
  // Works on a copy because the sprite layer is edited below, while the audit still compares with
  // the untouched original.
  if (layers) std::memcpy(&g_qd2_free_row, layers, sizeof g_qd2_free_row);
  CapturedRow& fr = g_qd2_free_row;
  if (!layers || !fr.display_on) {
    std::memset(g_qd2_owners, 0, sizeof g_qd2_owners);
    std::memcpy(g_qd2_stripped, row, size_t(width) * 4);
    return;
  }
  // Centres the output in the captured row: a row of 320 and a width of 256 start at column 32.
  const int o = (fr.width - width) / 2;
  // all holds the front sprite pixel of a column, kept the front one among sprites that are not
  // promoted.
  uint8_t all[256] = {}, kept[256] = {};
  bool promoted_col[256] = {};
  std::memset(g_qd2_owners, 0, sizeof g_qd2_owners);
  const uint32_t sat = uint32_t(vdp->reg[5] & 0x7F) << 9;
  const ActorScene* sc = g_qd2_actors.shown;
  int on_line = 0, budget = fr.width, index = 0;
  // The table is followed by its links; the step limit ends the walk if the links form a loop.
  for (int steps = 0; steps < 64; ++steps) {
    const uint32_t a = (sat + uint32_t(index) * 8) & 0xFFFF;
    const int y = (vdp->vram[a] << 8 | vdp->vram[(a + 1) & 0xFFFF]) & 0x3FF;
    const uint8_t size = vdp->vram[(a + 2) & 0xFFFF];
    const int link = vdp->vram[(a + 3) & 0xFFFF] & 0x7F;
    const uint16_t tile = uint16_t(vdp->vram[(a + 4) & 0xFFFF] << 8 | vdp->vram[(a + 5) & 0xFFFF]);
    const int x = (vdp->vram[(a + 6) & 0xFFFF] << 8 | vdp->vram[(a + 7) & 0xFFFF]) & 0x3FF;
    const int wc = ((size >> 2) & 3) + 1, hc = (size & 3) + 1;
    if (y - 128 <= line && line < y - 128 + 8 * hc) {
      if (++on_line > 16) break;
      if (x == 0 && on_line > 1) break;
      const bool prom = sprite_promoted(index);
      const int piece = sc && index < 64 ? sc->sprite_to_piece[index] : -1;
      const int sy0 = line - (y - 128);
      const int sy = (tile & 0x1000) ? hc * 8 - 1 - sy0 : sy0;
      for (int px = 0; px < wc * 8; ++px) {
        const int c = x - 128 + px;
        if (c < 0 || c >= width) continue;
        const int sx = (tile & 0x0800) ? wc * 8 - 1 - px : px;
        const uint32_t t = (uint32_t(tile & 0x7FF) + uint32_t((sx >> 3) * hc + (sy >> 3))) & 0x7FF;
        const uint8_t b = vdp->vram[(t * 32 + uint32_t(sy & 7) * 4 + uint32_t(sx & 7) / 2) & 0xFFFF];
        const int colour = (sx & 1) ? (b & 15) : (b >> 4);
        if (!colour) continue;
        const uint8_t v = uint8_t((tile >> 15) << 7 | ((tile >> 13) & 3) << 4 | colour);
        // The first opaque pixel wins because earlier sprites in the link order lie in front. A
        // column counts as promoted only when that front pixel is from a promoted sprite, so an
        // actor hidden behind a native sprite changes nothing there.
        if (!all[c]) all[c] = v, promoted_col[c] = prom;
        if (!prom && !kept[c]) {
          kept[c] = v;
          // An owner is the piece number plus one, -1 for a sprite without a known piece, and 0
          // where no native sprite shows.
          g_qd2_owners[c] = int16_t(sc && piece >= 0 ? piece + 1 : -1);
        }
      }
      // The full sprite width is charged, including columns outside the row.
      budget -= wc * 8;
      if (budget < 1) break;
    }
    if (link == 0) break;
    index = link;
  }
  // The audit checks this sprite walk against the captured sprite layer and counts columns that
  // differ in opacity, colour or priority.
  if (g_qd2_actor_audit < 0) g_qd2_actor_audit = std::getenv("QD2_ACTOR_AUDIT") != nullptr;
  if (g_qd2_actor_audit) {
    g_qd2_actors.actor_rows += 1;
    for (int c = 0; c < width; ++c) {
      const int j = o + c;
      if (j < 0 || j >= 512 || j >= layers->width) continue;
      const bool opaque = all[c] != 0;
      if (opaque != (layers->sprite_opaque[j] != 0) ||
          (opaque && ((all[c] & 0x3F) != layers->sprite_index[j] || (all[c] >> 7) != layers->sprite_priority[j])))
        g_qd2_actors.actor_row_mismatches += 1;
    }
  }
  for (int c = 0; c < width; ++c) {
    if (!promoted_col[c]) continue;
    const int j = o + c;
    if (j < 0 || j >= 512) continue;
    // Where no native sprite lies behind the actor, kept is zero and the column becomes
    // transparent, which lets the planes show.
    fr.sprite_index[j] = kept[c] & 0x3F;
    fr.sprite_opaque[j] = kept[c] != 0;
    fr.sprite_priority[j] = kept[c] >> 7;
    fr.shadow_op[j] = fr.highlight_op[j] = 0;
  }
  uint8_t composed[512];
  // A row the composer refuses keeps its native pixels.
  const int composed_w = gvdp_compose_captured(&fr, composed);
  for (int c = 0; c < width; ++c) {
    const int j = o + c;
    // Columns without a promoted front pixel keep the colour of the incoming row, so recomposition
    // touches nothing else.
    if (!promoted_col[c] || j < 0 || j >= composed_w) {
      g_qd2_stripped[c] = row[c];
      continue;
    }
    const int i = composed[j];
    // The low six bits select the colour entry and the range selects one of three 512-entry
    // blocks: 70 means entry 6 in block 1.
    const int block = i >= 64 && i < 128 ? 1 : i >= 128 && i < 192 ? 2 : 0;
    g_qd2_stripped[c] = duravur_dac_colors[block * 512 + int(gvdp_dac_index(vdp->cram[i & 63]))];
  }
}

// ---------------------------------------------------------------- build timing

double highres_now_us() {
  // The monotonic clock is unaffected by changes to the wall clock, so differences between two
  // readings are usable as durations.
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

static int s_timing = -1;
static double s_clock_overhead_us;

int highres_timing() {
  if (s_timing < 0) {
    const char* v = std::getenv("QD2_HIGHRES_TIMING");
    s_timing = v && v[0] != '0' ? 1 : 0;
    if (s_timing) {
      // The smallest of 1000 back-to-back differences is taken as the cost of reading the clock,
      // since an interruption can only lengthen a sample.
      double best = 1e30;
      for (int i = 0; i < 1000; ++i) {
        const double a = highres_now_us();
        const double b = highres_now_us();
        if (b - a < best) best = b - a;
      }
      s_clock_overhead_us = best;
    }
  }
  return s_timing;
}

// Gives 0 until highres_timing has run with timing switched on.
double highres_clock_overhead_us() { return s_clock_overhead_us; }
