// Rewind snapshot ring: a fixed number of slots, each holding one opaque blob
// keyed by an unsigned 32-bit tick. The ring knows nothing of the machine:
// blobs come from callbacks; it only chooses slots, owns the stored blobs and
// recycles their memory.
//
// Slot choice (store and capture): a used slot with the same tick is replaced
// in place; else the first free slot from the cursor on (wrapping once); else
// the used slot with the smallest tick (the highest index among equals).
//
// Capture writes into a spare buffer and swaps it into the chosen slot; the
// displaced slot's buffer becomes the next spare, so a full ring cycles
// depth + 1 buffers and allocates nothing in the steady state.
//
// Every function accepts a null ring and then does nothing and returns 0 or
// null. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct rbe_snap_slot {
  uint32_t used;  // 1: holds a snapshot
  uint32_t tick;
  void* blob;  // owned by the ring
  size_t size;
  size_t capacity;  // bytes allocated for blob (>= size)
};
static_assert(sizeof(size_t) == 8);
static_assert(sizeof(rbe_snap_slot) == 32);
static_assert(offsetof(rbe_snap_slot, blob) == 8);
static_assert(offsetof(rbe_snap_slot, size) == 16);
static_assert(offsetof(rbe_snap_slot, capacity) == 24);

struct rbe_snap_ring {
  rbe_snap_slot* slots;  // depth entries
  uint32_t depth;        // 1 to 512
  uint32_t count;        // slots in use
  uint32_t cursor;       // where the search for a free slot starts
  uint32_t pad_;
  rbe_snap_slot spare;  // never used; its buffer receives the next capture
};
static_assert(offsetof(rbe_snap_ring, spare) == 24);
static_assert(sizeof(rbe_snap_ring) == 56);

inline constexpr uint32_t kRbeDefaultDepth = 40;
inline constexpr uint32_t kRbeMaxDepth = 512;

// save: a newly malloc'd blob that the ring takes over; non-zero on success.
// load: given a blob the ring keeps; its result is passed through.
struct rbe_snap_ops {
  void* ctx;
  int (*save)(void* ctx, uint32_t tick, void** blob, size_t* size);
  int (*load)(void* ctx, uint32_t tick, const void* blob, size_t size);
};

// Writes a snapshot into *buffer (may realloc it, updating *buffer and
// *capacity) and reports the bytes written in *size; non-zero on success.
// Same shape as duravur_rb_capture.
typedef int (*rbe_snap_capture_fn)(void* ctx, uint64_t tick, void** buffer, size_t* capacity, size_t* size);

rbe_snap_ring* rbe_snap_ring_create(uint32_t depth);
void rbe_snap_ring_destroy(rbe_snap_ring* ring);
void rbe_snap_ring_clear(rbe_snap_ring* ring);
uint32_t rbe_snap_ring_depth(const rbe_snap_ring* ring);
uint32_t rbe_snap_ring_count(const rbe_snap_ring* ring);
int rbe_snap_ring_has(const rbe_snap_ring* ring, uint32_t tick);
// A null blob or zero size returns 0 and leaves the blob with the caller; in
// every other case the ring owns (or frees) the blob.
int rbe_snap_ring_store(rbe_snap_ring* ring, uint32_t tick, void* blob, size_t size);
const void* rbe_snap_ring_peek(const rbe_snap_ring* ring, uint32_t tick, size_t* size);
int rbe_snap_ring_save(rbe_snap_ring* ring, uint32_t tick, const rbe_snap_ops* ops);
int rbe_snap_ring_capture(rbe_snap_ring* ring, uint32_t tick, rbe_snap_capture_fn capture, void* ctx);
int rbe_snap_ring_load(rbe_snap_ring* ring, uint32_t tick, const rbe_snap_ops* ops);
int rbe_snap_ring_drop_tick(rbe_snap_ring* ring, uint32_t tick);
uint32_t rbe_snap_ring_drop_after(rbe_snap_ring* ring, uint32_t tick);
uint32_t rbe_snap_ring_oldest_tick(const rbe_snap_ring* ring);
uint32_t rbe_snap_ring_newest_tick(const rbe_snap_ring* ring);
