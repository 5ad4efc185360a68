// Actor scenes of a one-player race: every sprite piece the game emits for
// its roadside objects and cars, and per actor its guest record, sub-pixel
// anchor, projection, depth, continuous size and sprite models. Captured at
// the actor hook sites, committed into a four-deep history when the frame's
// sprite list is complete, and selected by matching the VDP sprite table.
#pragma once

#include <cstddef>
#include <cstdint>

struct DuravurVdp;

struct NativePiece {
  int32_t x, y;     // race view screen position
  uint32_t tile;    // name-table format tile word
  uint32_t size;    // sprite size nibble
  int32_t actor;    // index into actors, -1 none
  uint8_t kind;     // low byte of actor_kind
  uint8_t pad_[3];
};
static_assert(sizeof(NativePiece) == 24);

struct ModelPiece {
  int16_t x, y;  // relative to the actor origin
  uint16_t tile;
  uint8_t size;
  uint8_t zero;
};
static_assert(sizeof(ModelPiece) == 8);

struct CapturedActor {
  double anchor_x, anchor_y, continuous_size, projection, depth;
  int16_t lateral;
  uint16_t object;
  uint32_t identity;
  uint32_t record;
  uint32_t record_long;
  uint32_t guest_list;
  uint32_t promoted_list;
  int16_t guest_x, guest_y, clip;
  uint16_t first_piece;
  uint16_t record_flags, guest_scale, scale4;
  uint16_t guest_first, guest_count, promoted_first, promoted_count;
  uint8_t kind, guest_model, model, level, path, high, fallback, car;
  uint8_t zero_[2];
};
static_assert(sizeof(CapturedActor) == 96);

inline constexpr int kQd2MaxActors = 160;
inline constexpr int kQd2MaxModelPieces = 1280;
inline constexpr int kQd2MaxNativePieces = 2048;

struct ActorScene {
  NativePiece native_pieces[kQd2MaxNativePieces];
  uint32_t actor_count, piece_total, dropped, native_objects;
  CapturedActor actors[kQd2MaxActors];
  ModelPiece model_pieces[kQd2MaxModelPieces];
  int16_t sprite_to_piece[64];
  uint32_t native_piece_count, scene_serial, sprite_bytes;
  uint8_t sprite_list[512];
};
static_assert(sizeof(ActorScene) == 75424);

struct ActorRequest {
  uint32_t path, d1, d2, d3, d4, d0, d7, a1;
  uint32_t b314_d2;
  int32_t b314_d1;
};

struct Qd2Actors {
  ActorScene building;
  ActorScene history[4];
  ActorRequest pending;
  uint32_t serial;
  int current_actor;
  uint32_t overflow;
  int allowed;              // -1 until QD2_ACTORS is read
  const ActorScene* shown;  // the selected scene, or null
  uint32_t margin_pieces, matched_pieces;
  // QD2_ACTOR_AUDIT: actor-free rows walked, and columns where the walk's
  // sprite row disagrees with the captured sprite layer.
  uint32_t actor_rows, actor_row_mismatches;
};
extern Qd2Actors g_qd2_actors;

// Actor part of the instruction hook: runs at every hook site; always 0.
int qd2_actors_hook(uint32_t pc);
// Chooses the committed scene whose sprite list matches the VDP sprite table
// (highest serial wins) and maps its sprites to native pieces.
void qd2_actors_select_scene(const DuravurVdp* vdp);
// Clears every captured scene, the pending request, the statistics and what
// the evidence log remembers (table hashes, record triples).
void qd2_actors_reset();
// Closes the QD2_ACTOR_LOG evidence log; the variable is read again at the
// next actor site.
void qd2_actors_log_close();
// Appends a guest model to the set; 1 when it was complete and not empty.
int qd2_actors_capture_model(ActorScene* set, uint32_t record, uint32_t index, uint32_t* list, uint16_t* first,
                             uint16_t* count);

// ---------------------------------------------------------------- art cache

struct PreparedActor {
  CapturedActor actor;
  uint32_t art;        // art index of the model drawn
  uint32_t promoted;
  float size, stepped_size;
  uint32_t continuous;
  uint32_t native_blocked, pole_blocked, pole_overpaint, pixels, pieces, inside, matched, position_mismatches;
  uint32_t palette_mask, priority_mask, guest_palette_mask, guest_priority_mask;
  double drawn_anchor_x, drawn_anchor_y;
  int32_t draw_origin, draw_scale;
  int32_t box[4];
  int32_t guest_box[4];
};
static_assert(sizeof(PreparedActor) == 224);

// A model rasterised from VRAM: 0 transparent, else priority << 7 | palette << 4 | colour.
struct ArtModel {
  uint32_t first, count;
  int32_t x0, y0, width, height;
  ModelPiece key[128];  // the pieces it was drawn from (the first 128)
  uint8_t* pixels;      // width x height, owned
};

inline constexpr int kQd2ArtCacheSize = 320;
extern PreparedActor g_qd2_prepared[kQd2MaxActors];
extern int g_qd2_prepared_count;
extern ArtModel g_qd2_art_cache[kQd2ArtCacheSize];
extern int g_qd2_art_count;

// Rebuilds the prepared actors and the art cache for a set (nulls clear them).
void qd2_actors_prepare(const uint8_t* vram, const ActorScene* set);
// Art index of the set's model pieces first .. first + count - 1, -1 when
// empty, too large, undrawn or the cache is full.
int qd2_actors_raster_model(const uint8_t* vram, uint32_t first, uint32_t count);

// ---------------------------------------------------------------- actor-free row

struct CapturedRow;
// The line's sprites redrawn without the promoted actors' sprites: owners
// (native piece + 1, -1 unknown, 0 none) and the stripped ARGB row, with the
// actor-free layers kept in g_qd2_free_row.
void qd2_actors_native_row(const DuravurVdp* vdp, const CapturedRow* layers, int line, int width,
                           const uint32_t* row);
extern int16_t g_qd2_owners[256];
// -1 until QD2_ACTOR_AUDIT is read (tests may set it).
extern int g_qd2_actor_audit;
extern uint32_t g_qd2_stripped[256];
extern CapturedRow g_qd2_free_row;

// ---------------------------------------------------------------- build timing

// 1 when QD2_HIGHRES_TIMING asks for capture and build timing (read once).
int highres_timing();
// Smallest difference of two successive monotonic clock readings, in
// microseconds (measured when timing is first found on).
double highres_clock_overhead_us();
// Monotonic clock in microseconds.
double highres_now_us();
