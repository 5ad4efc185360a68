// The rewind snapshot ring: depth limits, slot choice, replacement of the
// oldest, drops, capture into the spare buffer and the recycling of buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "state/rewind.h"

namespace {

// Owns one ring for the length of a test, so the ring is destroyed even when a failed ASSERT
// returns early.
struct RingPtr {
  rbe_snap_ring* r;
  explicit RingPtr(uint32_t depth) : r(rbe_snap_ring_create(depth)) {}
  ~RingPtr() { rbe_snap_ring_destroy(r); }
  operator rbe_snap_ring*() const { return r; }
};

// A malloc'd blob of n bytes, every byte = tag.
void* blob_of(size_t n, uint8_t tag) {
  // The block has to come from malloc: a store that returns 1 leaves it with the ring, while a
  // refused one stays with the test, which frees it with std::free.
  void* p = std::malloc(n);
  std::memset(p, tag, n);
  return p;
}

// Returns 0xEE both for a missing tick and for a blob of size 0, so no test may use 0xEE as a tag.
uint8_t first_byte(const rbe_snap_ring* r, uint32_t tick) {
  size_t n = 0;
  const void* p = rbe_snap_ring_peek(r, tick, &n);
  return p && n ? *static_cast<const uint8_t*>(p) : 0xEE;
}

// Reads the slots directly. The set forgets slot order and merges duplicates, which is why tests
// check the count separately.
std::set<uint32_t> ticks_of(const rbe_snap_ring* r) {
  std::set<uint32_t> t;
  for (uint32_t i = 0; i < r->depth; ++i)
    if (r->slots[i].used) t.insert(r->slots[i].tick);
  return t;
}

// Capture callback: writes `bytes` bytes of `tag` (growing the buffer unless
// `lie` reports more than it holds); fails when `fail` is set.
struct CaptureScript {
  size_t bytes = 64;
  uint8_t tag = 1;
  bool fail = false;
  bool lie = false;
  // Grows over the life of one script, so passing the same script to many captures counts their
  // reallocations together.
  int reallocs = 0;
};
int script_capture(void* ctx, uint64_t, void** buffer, size_t* capacity, size_t* size) {
  auto* s = static_cast<CaptureScript*>(ctx);
  if (s->fail) return 0;
  // Returns success with a size one past the capacity and writes nothing, so only the ring's own
  // size check can turn it down.
  if (s->lie) {
    *size = *capacity + 1;
    return 1;
  }
  // A recycled buffer of 64 bytes skips this branch. A null buffer can go through it too, since
  // realloc of null allocates.
  if (*capacity < s->bytes) {
    *buffer = std::realloc(*buffer, s->bytes);
    *capacity = s->bytes;
    s->reallocs += 1;
  }
  // With bytes at 0 the buffer may still be null, and memset must not be given a null pointer even
  // for a zero length.
  if (s->bytes) std::memset(*buffer, s->tag, s->bytes);
  *size = s->bytes;
  return 1;
}

}  // namespace

TEST(RewindRing, DepthLimitsAndNullRing) {
  // Asking for 0 gives the default of 40, and anything above 512 is cut to 512, which is itself
  // allowed.
  struct Case {
    uint32_t asked, depth;
  } cases[] = {{0, 40}, {1, 1}, {512, 512}, {1000, 512}};
  for (const Case& c : cases) {
    RingPtr r(c.asked);
    ASSERT_NE(r.r, nullptr);
    EXPECT_EQ(rbe_snap_ring_depth(r), c.depth) << c.asked;
    EXPECT_EQ(rbe_snap_ring_count(r), 0u);
    // An empty ring answers 0 for both ends, so the count is what tells it from a ring holding
    // tick 0.
    EXPECT_EQ(rbe_snap_ring_oldest_tick(r), 0u);
    EXPECT_EQ(rbe_snap_ring_newest_tick(r), 0u);
  }
  EXPECT_EQ(rbe_snap_ring_depth(nullptr), 0u);
  EXPECT_EQ(rbe_snap_ring_count(nullptr), 0u);
  EXPECT_EQ(rbe_snap_ring_has(nullptr, 1), 0);
  EXPECT_EQ(rbe_snap_ring_peek(nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(rbe_snap_ring_drop_after(nullptr, 0), 0u);
  // The null context matters: script_capture would dereference it, so the ring must be checked
  // before the callback runs.
  EXPECT_EQ(rbe_snap_ring_capture(nullptr, 1, script_capture, nullptr), 0);
  rbe_snap_ring_clear(nullptr);
  rbe_snap_ring_destroy(nullptr);
}

TEST(RewindRing, FullRingReplacesSmallestTick) {
  RingPtr r(2);
  // Ticks 1 and 2 fill both slots. Tick 3 finds none free and takes the place of tick 1, the
  // smallest.
  for (uint32_t t = 1; t <= 3; ++t) ASSERT_EQ(rbe_snap_ring_store(r, t, blob_of(8, uint8_t(t)), 8), 1);
  EXPECT_EQ(ticks_of(r), (std::set<uint32_t>{2, 3}));
  EXPECT_EQ(rbe_snap_ring_count(r), 2u);
  EXPECT_FALSE(rbe_snap_ring_has(r, 1));
  EXPECT_EQ(rbe_snap_ring_oldest_tick(r), 2u);
  EXPECT_EQ(rbe_snap_ring_newest_tick(r), 3u);
}

TEST(RewindRing, SameTickReplacesInPlace) {
  RingPtr r(4);
  ASSERT_EQ(rbe_snap_ring_store(r, 5, blob_of(8, 0xA1), 8), 1);
  // Noted before the second store, because replacing a tick already held must not move the cursor
  // on.
  uint32_t cursor = r.r->cursor;
  ASSERT_EQ(rbe_snap_ring_store(r, 5, blob_of(16, 0xB2), 16), 1);
  EXPECT_EQ(rbe_snap_ring_count(r), 1u);
  EXPECT_EQ(r.r->cursor, cursor);
  size_t n = 0;
  ASSERT_NE(rbe_snap_ring_peek(r, 5, &n), nullptr);
  EXPECT_EQ(n, 16u);
  EXPECT_EQ(first_byte(r, 5), 0xB2);
}

TEST(RewindRing, DroppedMiddleSlotIsRefilledFromCursor) {
  RingPtr r(4);
  for (uint32_t t = 1; t <= 4; ++t) rbe_snap_ring_store(r, t, blob_of(8, uint8_t(t)), 8);
  ASSERT_EQ(r.r->slots[1].tick, 2u);
  ASSERT_EQ(rbe_snap_ring_drop_tick(r, 2), 1);
  EXPECT_EQ(rbe_snap_ring_drop_tick(r, 2), 0);
  EXPECT_EQ(rbe_snap_ring_count(r), 3u);
  ASSERT_EQ(rbe_snap_ring_store(r, 9, blob_of(8, 9), 8), 1);
  EXPECT_EQ(r.r->slots[1].tick, 9u);  // the free slot, not the oldest (tick 1)
  EXPECT_TRUE(rbe_snap_ring_has(r, 1));
  // The cursor ends one past the slot just filled: slot 1 was taken, so it is 2.
  EXPECT_EQ(r.r->cursor, 2u);
}

TEST(RewindRing, DropAfterAndRefusedStores) {
  RingPtr r(8);
  for (uint32_t t = 5; t <= 10; ++t) rbe_snap_ring_store(r, t, blob_of(4, uint8_t(t)), 4);
  // The limit itself is kept: with 7, ticks 8, 9 and 10 go and the result is 3.
  EXPECT_EQ(rbe_snap_ring_drop_after(r, 7), 3u);
  EXPECT_EQ(ticks_of(r), (std::set<uint32_t>{5, 6, 7}));
  EXPECT_EQ(rbe_snap_ring_count(r), 3u);

  // Null blob or zero size: refused, the caller keeps the blob.
  EXPECT_EQ(rbe_snap_ring_store(r, 20, nullptr, 4), 0);
  void* keep = blob_of(4, 1);
  EXPECT_EQ(rbe_snap_ring_store(r, 20, keep, 0), 0);
  std::free(keep);
  EXPECT_EQ(rbe_snap_ring_count(r), 3u);
}

TEST(RewindRing, SaveAndLoadCallbacks) {
  RingPtr r(3);
  struct Ctx {
    uint32_t saved_tick = 0, loaded_tick = 0;
    size_t loaded_size = 0;
  } ctx;
  // The lambdas capture nothing so that they convert to plain function pointers; their state
  // travels through the context pointer instead.
  rbe_snap_ops ops{&ctx,
                   [](void* c, uint32_t tick, void** blob, size_t* size) {
                     static_cast<Ctx*>(c)->saved_tick = tick;
                     *blob = blob_of(12, uint8_t(tick));
                     *size = 12;
                     return 1;
                   },
                   [](void* c, uint32_t tick, const void*, size_t size) {
                     static_cast<Ctx*>(c)->loaded_tick = tick;
                     static_cast<Ctx*>(c)->loaded_size = size;
                     // An unusual value, to show that the ring passes on the callback's own result
                     // instead of a plain 1.
                     return 7;
                   }};
  EXPECT_EQ(rbe_snap_ring_save(r, 42, &ops), 1);
  EXPECT_EQ(ctx.saved_tick, 42u);
  EXPECT_EQ(rbe_snap_ring_load(r, 42, &ops), 7);
  EXPECT_EQ(ctx.loaded_tick, 42u);
  EXPECT_EQ(ctx.loaded_size, 12u);
  EXPECT_EQ(rbe_snap_ring_load(r, 43, &ops), 0);
  rbe_snap_ops no_load{&ctx, ops.save, nullptr};
  EXPECT_EQ(rbe_snap_ring_load(r, 42, &no_load), 0);
  // A save callback that reports an empty blob stores nothing.
  rbe_snap_ops empty{&ctx, [](void*, uint32_t, void** blob, size_t* size) {
                       *blob = nullptr;
                       *size = 0;
                       // Reports success, so the refusal has to come from the ring's look at the
                       // blob and size.
                       return 1;
                     },
                     nullptr};
  EXPECT_EQ(rbe_snap_ring_save(r, 44, &empty), 0);
  EXPECT_EQ(rbe_snap_ring_count(r), 1u);
}

TEST(RewindRing, CaptureRecyclesDepthPlusOneBuffers) {
  RingPtr r(3);
  CaptureScript s;
  // Collects each address seen in a slot or in the spare. Captures 1 to 4 each need a new buffer;
  // from tick 5 on, the buffer of the replaced snapshot serves as the next spare.
  std::set<void*> buffers;
  for (uint32_t t = 1; t <= 12; ++t) {
    s.tag = uint8_t(t);
    ASSERT_EQ(rbe_snap_ring_capture(r, t, script_capture, &s), 1);
    for (uint32_t i = 0; i < 3; ++i)
      if (r.r->slots[i].used) buffers.insert(r.r->slots[i].blob);
    if (r.r->spare.blob) buffers.insert(r.r->spare.blob);
  }
  EXPECT_EQ(s.reallocs, 4);  // depth + 1 buffers, then none
  EXPECT_EQ(buffers.size(), 4u);
  EXPECT_EQ(ticks_of(r), (std::set<uint32_t>{10, 11, 12}));
  EXPECT_EQ(first_byte(r, 12), 12);
  EXPECT_EQ(first_byte(r, 10), 10);
  // The spare keeps its 64 bytes of capacity but counts as unused and empty, so its old contents
  // cannot pass for a snapshot.
  EXPECT_EQ(r.r->spare.used, 0u);
  EXPECT_EQ(r.r->spare.size, 0u);
  EXPECT_EQ(r.r->spare.capacity, 64u);
}

TEST(RewindRing, RefusedCapturesStoreNothing) {
  RingPtr r(3);
  CaptureScript ok;
  ASSERT_EQ(rbe_snap_ring_capture(r, 1, script_capture, &ok), 1);

  CaptureScript lie;
  lie.lie = true;
  EXPECT_EQ(rbe_snap_ring_capture(r, 2, script_capture, &lie), 0);
  CaptureScript fail;
  fail.fail = true;
  EXPECT_EQ(rbe_snap_ring_capture(r, 3, script_capture, &fail), 0);
  CaptureScript empty;
  empty.bytes = 0;
  EXPECT_EQ(rbe_snap_ring_capture(r, 4, script_capture, &empty), 0);
  EXPECT_EQ(rbe_snap_ring_capture(r, 5, nullptr, nullptr), 0);

  EXPECT_EQ(rbe_snap_ring_count(r), 1u);
  EXPECT_EQ(ticks_of(r), (std::set<uint32_t>{1}));
  // The false size reported by the lying callback has not stuck to the spare.
  EXPECT_EQ(r.r->spare.size, 0u);

  // A clear releases everything and keeps the depth; captures go on.
  rbe_snap_ring_clear(r);
  EXPECT_EQ(rbe_snap_ring_count(r), 0u);
  EXPECT_EQ(rbe_snap_ring_depth(r), 3u);
  EXPECT_EQ(r.r->spare.blob, nullptr);
  EXPECT_EQ(rbe_snap_ring_capture(r, 6, script_capture, &ok), 1);
  // The capture before the clear had taken a slot already, so landing in slot 0 shows that the
  // slot choice starts over.
  EXPECT_EQ(r.r->slots[0].tick, 6u);
}
