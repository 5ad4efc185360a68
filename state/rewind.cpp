// Rewind snapshot ring (see rewind.h).
#include "state/rewind.h"

#include <cstdlib>
#include <cstring>

namespace {

// A used slot holding tick, or -1.
int find_tick(const rbe_snap_ring* r, uint32_t tick) {
  // At most one used slot can match, because choose_slot hands out the same slot again for a tick
  // that is already held.
  for (uint32_t i = 0; i < r->depth; ++i)
    if (r->slots[i].used && r->slots[i].tick == tick) return int(i);
  return -1;
}

// The slot a new snapshot of tick goes into, or -1 (depth 0). *is_new is set
// when the slot was free (count grows); *moves_cursor when the cursor moves.
int choose_slot(const rbe_snap_ring* r, uint32_t tick, bool* is_new, bool* moves_cursor) {
  *is_new = false;
  *moves_cursor = false;
  if (r->depth == 0) return -1;
  int same = find_tick(r, tick);
  // Both flags are still false here, so take_slot leaves count and cursor alone when a snapshot is
  // replaced in place.
  if (same >= 0) return same;
  *moves_cursor = true;
  if (r->count < r->depth) {
    for (uint32_t k = 0; k < r->depth; ++k) {
      // With depth 4 and cursor 3 the slots are tried in the order 3, 0, 1, 2.
      uint32_t i = (r->cursor + k) % r->depth;
      if (!r->slots[i].used) {
        *is_new = true;
        return int(i);
      }
    }
  }
  int oldest = -1;
  for (uint32_t i = 0; i < r->depth; ++i) {
    if (!r->slots[i].used) continue;
    // The <= lets the later index win a tie.
    if (oldest < 0 || r->slots[i].tick <= r->slots[oldest].tick) oldest = int(i);
  }
  return oldest;
}

// The cursor moves just past the filled slot: after slot 3 of 4 it is (3 + 1) % 4 = 0.
void take_slot(rbe_snap_ring* r, int i, bool is_new, bool moves_cursor) {
  if (is_new) r->count += 1;
  if (moves_cursor) r->cursor = uint32_t(i + 1) % r->depth;
}

// The cursor stays where it is. The hole is still found, because the lower count makes choose_slot
// look through every slot for a free one.
void drop_slot(rbe_snap_ring* r, uint32_t i) {
  std::free(r->slots[i].blob);
  r->slots[i] = rbe_snap_slot{};
  if (r->count > 0) r->count -= 1;
}

}  // namespace

rbe_snap_ring* rbe_snap_ring_create(uint32_t depth) {
  // depth ends up between 1 and 512, so the % depth in choose_slot and take_slot never divides by
  // zero.
  if (depth == 0) depth = kRbeDefaultDepth;
  if (depth > kRbeMaxDepth) depth = kRbeMaxDepth;
  auto* r = static_cast<rbe_snap_ring*>(std::calloc(1, sizeof(rbe_snap_ring)));
  if (!r) return nullptr;
  r->slots = static_cast<rbe_snap_slot*>(std::calloc(depth, sizeof(rbe_snap_slot)));
  if (!r->slots) {
    std::free(r);
    return nullptr;
  }
  r->depth = depth;
  return r;
}

void rbe_snap_ring_destroy(rbe_snap_ring* ring) {
  if (!ring) return;
  rbe_snap_ring_clear(ring);
  std::free(ring->slots);
  std::free(ring);
}

void rbe_snap_ring_clear(rbe_snap_ring* ring) {
  if (!ring) return;
  for (uint32_t i = 0; i < ring->depth; ++i) {
    std::free(ring->slots[i].blob);
    ring->slots[i] = rbe_snap_slot{};
  }
  std::free(ring->spare.blob);
  ring->spare = rbe_snap_slot{};
  ring->count = 0;
  ring->cursor = 0;
}

uint32_t rbe_snap_ring_depth(const rbe_snap_ring* ring) { return ring ? ring->depth : 0; }
uint32_t rbe_snap_ring_count(const rbe_snap_ring* ring) { return ring ? ring->count : 0; }

int rbe_snap_ring_has(const rbe_snap_ring* ring, uint32_t tick) {
  return ring && find_tick(ring, tick) >= 0 ? 1 : 0;
}

int rbe_snap_ring_store(rbe_snap_ring* ring, uint32_t tick, void* blob, size_t size) {
  if (!ring || !blob || size == 0) return 0;
  bool is_new, moves;
  int i = choose_slot(ring, tick, &is_new, &moves);
  if (i < 0) {
    std::free(blob);
    return 0;
  }
  rbe_snap_slot& s = ring->slots[i];
  std::free(s.blob);
  s.used = 1;
  s.tick = tick;
  s.blob = blob;
  s.size = size;
  // The caller does not say how much it allocated, so only size bytes are counted on when this
  // buffer later becomes the spare.
  s.capacity = size;
  take_slot(ring, i, is_new, moves);
  return 1;
}

// The pointer stays the ring's property and holds this snapshot only until its slot is replaced,
// dropped or cleared.
const void* rbe_snap_ring_peek(const rbe_snap_ring* ring, uint32_t tick, size_t* size) {
  if (size) *size = 0;
  if (!ring) return nullptr;
  int i = find_tick(ring, tick);
  if (i < 0) return nullptr;
  if (size) *size = ring->slots[i].size;
  return ring->slots[i].blob;
}

int rbe_snap_ring_save(rbe_snap_ring* ring, uint32_t tick, const rbe_snap_ops* ops) {
  if (!ring || !ops || !ops->save) return 0;
  void* blob = nullptr;
  size_t size = 0;
  if (!ops->save(ops->ctx, tick, &blob, &size)) return 0;
  if (!blob || size == 0) return 0;
  return rbe_snap_ring_store(ring, tick, blob, size);
}

int rbe_snap_ring_capture(rbe_snap_ring* ring, uint32_t tick, rbe_snap_capture_fn capture, void* ctx) {
  if (!ring || !capture) return 0;
  rbe_snap_slot& sp = ring->spare;
  size_t size = 0;
  // The callback works on the spare's own fields, so a buffer it reallocated is kept even if it
  // then fails. No slot has been touched yet, so a failed capture costs no stored snapshot.
  if (!capture(ctx, tick, &sp.blob, &sp.capacity, &size)) {
    sp.size = 0;
    if (!sp.blob) sp.capacity = 0;
    return 0;
  }
  if (!sp.blob) {
    sp.size = 0;
    sp.capacity = 0;
    return 0;
  }
  if (size == 0 || size > sp.capacity) {
    sp.size = 0;
    return 0;
  }
  bool is_new, moves;
  int i = choose_slot(ring, tick, &is_new, &moves);
  if (i < 0) return 0;
  rbe_snap_slot& s = ring->slots[i];
  void* old_blob = s.blob;
  size_t old_capacity = s.capacity;
  s.used = 1;
  s.tick = tick;
  s.blob = sp.blob;
  s.capacity = sp.capacity;
  s.size = size;
  // A free slot gives back a null buffer, so the next capture has to allocate. A used slot gives
  // back its old buffer with the capacity that belongs to it.
  sp.blob = old_blob;
  sp.capacity = old_blob ? old_capacity : 0;
  sp.used = 0;
  sp.size = 0;
  take_slot(ring, i, is_new, moves);
  return 1;
}

int rbe_snap_ring_load(rbe_snap_ring* ring, uint32_t tick, const rbe_snap_ops* ops) {
  if (!ring || !ops || !ops->load) return 0;
  int i = find_tick(ring, tick);
  if (i < 0) return 0;
  const rbe_snap_slot& s = ring->slots[i];
  if (!s.blob || s.size == 0) return 0;
  return ops->load(ops->ctx, tick, s.blob, s.size);
}

int rbe_snap_ring_drop_tick(rbe_snap_ring* ring, uint32_t tick) {
  if (!ring) return 0;
  int i = find_tick(ring, tick);
  if (i < 0) return 0;
  drop_slot(ring, uint32_t(i));
  return 1;
}

// Strictly newer ticks go: with 5, 6 and 7 held, tick 5 drops two and returns 2.
uint32_t rbe_snap_ring_drop_after(rbe_snap_ring* ring, uint32_t tick) {
  if (!ring) return 0;
  uint32_t n = 0;
  for (uint32_t i = 0; i < ring->depth; ++i) {
    if (ring->slots[i].used && ring->slots[i].tick > tick) {
      drop_slot(ring, i);
      ++n;
    }
  }
  return n;
}

// An empty ring gives 0, the same as a snapshot of tick 0; the count tells them apart.
uint32_t rbe_snap_ring_oldest_tick(const rbe_snap_ring* ring) {
  if (!ring) return 0;
  bool any = false;
  uint32_t t = 0;
  for (uint32_t i = 0; i < ring->depth; ++i) {
    if (!ring->slots[i].used) continue;
    if (!any || ring->slots[i].tick < t) t = ring->slots[i].tick;
    any = true;
  }
  return t;
}

uint32_t rbe_snap_ring_newest_tick(const rbe_snap_ring* ring) {
  if (!ring) return 0;
  uint32_t t = 0;
  for (uint32_t i = 0; i < ring->depth; ++i)
    if (ring->slots[i].used && ring->slots[i].tick > t) t = ring->slots[i].tick;
  return t;
}
