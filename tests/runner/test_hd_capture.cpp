// High-definition capture on the CPU: span merging, publication only when
// every row's spans and colour table are in, abandoned frames, the frame
// claimed next, resets, release of foreign pointers, the interning caches, and
// whole frames captured from the VDP renderer whose reference picture equals
// the native rows.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runner/hd_capture.h"
#include "runner/hd_renderer.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"
#include "runner/test_hd_fixture.h"

namespace {

using namespace hdtest;

TEST(HdCapture, SpanMergeRule) {
  struct Case {
    const char* name;
    Emit second;
    bool merged;
  };
  const Emit first{0, 8, 4, 0xABCDEF01u, 0, 1, 32, 1, 255};
  const Case cases[] = {
      {"continues the tile row", {0, 12, 4, 0xABCDEF01u, 4, 1, 32, 1, 255}, true},
      {"plane B merges too", {1, 12, 4, 0xABCDEF01u, 4, 1, 32, 1, 255}, true},
      {"sprites never merge", {2, 12, 4, 0xABCDEF01u, 4, 1, 32, 1, 0x0F}, false},
      {"gap on screen", {0, 13, 3, 0xABCDEF01u, 4, 1, 32, 1, 255}, false},
      {"sub does not continue", {0, 12, 4, 0xABCDEF01u, 3, 1, 32, 1, 255}, false},
      {"other flip", {0, 12, 4, 0xABCDEF01u, 4, 0, 32, 1, 255}, false},
      {"other palette", {0, 12, 4, 0xABCDEF01u, 4, 1, 48, 1, 255}, false},
      {"other priority", {0, 12, 4, 0xABCDEF01u, 4, 1, 32, 0, 255}, false},
      {"other tile row", {0, 12, 4, 0xABCDEF02u, 4, 1, 32, 1, 255}, false},
  };
  for (const Case& c : cases) {
    HdFixture f;
    f.begin(0);
    Emit a = first;
    a.layer = c.second.layer;
    if (a.layer == 2) a.mask = 0x0F;
    f.emit(a);
    f.emit(c.second);
    gvdp_hd_end_row();
    const HdFrameView* v = f.building();
    ASSERT_NE(v, nullptr) << c.name;
    ASSERT_EQ(v->span_total, c.merged ? 1u : 2u) << c.name;
    if (c.merged) {
      EXPECT_EQ(hd_span_length(v->span_pool[0]), 8u) << c.name;
    }
    EXPECT_EQ(v->pattern_count, c.second.key == first.key ? 1u : 2u) << c.name;
  }

  // A third run from the same tile row would make 12 pixels: a new span.
  HdFixture f;
  f.begin(0);
  f.emit({0, 0, 4, 7, 0, 0, 0, 0, 255});
  f.emit({0, 4, 4, 7, 4, 0, 0, 0, 255});
  f.emit({0, 8, 4, 7, 0, 0, 0, 0, 255});
  gvdp_hd_end_row();
  const HdFrameView* v = f.building();
  ASSERT_EQ(v->span_total, 2u);
  EXPECT_EQ(v->span_pool[0].shape, 8u);
  EXPECT_EQ(v->span_pool[1].x, 8u);
  EXPECT_EQ(v->span_pool[0].slot, v->span_pool[1].slot);
  EXPECT_EQ(v->pattern_count, 1u);
}

TEST(HdCapture, RowRecordAndSpanLayout) {
  HdFixture f;
  f.m->vdp.reg[1] = 0x08;  // 30 cells: 240 rows
  gvdp_hd_begin_row(f.m, 0, 320, 16, 288, 9, 192, 1, 1);
  ASSERT_EQ(g_gvdp_hd_capture_active, 1);
  gvdp_hd_row_info(1, 70, 511);
  f.emit({2, 40, 8, 0x11111111u, 0, 1, 48, 1, 0xF0});
  f.emit({2, 20, 3, 0x22222222u, 5, 0, 16, 0, 0x05});
  f.emit({1, 16, 8, 0x33333333u, 0, 0, 0, 0, 255});
  f.emit({0, 16, 2, 0x44444444u, 6, 0, 0, 1, 255});
  f.emit({0, 18, 8, 0x55555555u, 0, 0, 0, 1, 0});  // mask 0: ignored
  uint8_t ops[320] = {};
  ops[9] = 1;
  ops[10] = 2;
  ops[11] = 3;
  gvdp_hd_operators(ops, 320);
  gvdp_hd_end_row();
  EXPECT_EQ(g_gvdp_hd_capture_active, 0);
  const HdFrameView* v = f.building();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->frame_height, 240u);
  const uint32_t want[20] = {320, 16, 288, 9, 192, 1, 1, 86, 511, 0, 0, 1, 1, 1, 2, 2, 0, 1, 0, 0};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(v->row_table[0].w[k], want[k]) << "word " << k;
  // Plane A, plane B, then the sprites sorted by x.
  EXPECT_EQ(v->span_pool[0].x, 16u);
  EXPECT_EQ(v->span_pool[0].shape, 2u | 6u << 8);
  EXPECT_EQ(v->span_pool[0].attr, 0x100u | 0xFFu << 16);
  EXPECT_EQ(v->span_pool[2].x, 20u);
  EXPECT_EQ(v->span_pool[2].shape, 3u | 5u << 8);
  EXPECT_EQ(v->span_pool[2].attr, 16u | 0x05u << 16);
  EXPECT_EQ(v->span_pool[3].x, 40u);
  EXPECT_EQ(v->span_pool[3].shape, 8u | 1u << 16);
  EXPECT_EQ(v->span_pool[3].attr, 48u | 0x100u | 0xF0u << 16);
  EXPECT_EQ(v->operators[1], (1u << 1) | (1u << (8 + 2)) | (1u << 3) | (1u << (8 + 3)));
  EXPECT_EQ(v->pattern_count, 4u);
}

TEST(HdCapture, PublishesWhenEveryRowHasSpansAndPalette) {
  HdFixture f;
  // Spans of every row first, the colour tables after: published with the last table.
  for (int y = 0; y < 224; ++y) f.plain_row(y, false);
  EXPECT_EQ(gvdp_hd_published(), -1);
  for (int y = 223; y >= 1; --y) gvdp_hd_palette_step(y, s_palette);
  EXPECT_EQ(gvdp_hd_published(), -1);
  gvdp_hd_palette_step(0, s_palette);
  const int first = gvdp_hd_published();
  EXPECT_GE(first, 0);

  // A colour table for a row whose spans are not in yet does not count.
  f.begin(0);
  gvdp_hd_end_row();
  gvdp_hd_palette_step(5, s_palette);
  EXPECT_EQ(gvdp_hd_published(), first);
  for (int y = 1; y < 224; ++y) f.plain_row(y);
  EXPECT_EQ(gvdp_hd_published(), first);  // row 0's table is missing
  gvdp_hd_palette_step(0, s_palette);
  EXPECT_NE(gvdp_hd_published(), first);
  const HdFrameView* v = gvdp_hd_acquire();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->rows_done, 224u);
  EXPECT_EQ(v->palette_count, 1u);
  gvdp_hd_release(v);
}

TEST(HdCapture, ColourTablesInternedOncePerFrame) {
  HdFixture f;
  uint32_t other[256];
  for (int i = 0; i < 256; ++i) other[i] = s_palette[i] ^ 0x00FF0000u;
  // Rows alternate between two tables, in runs of one and three.
  const auto table_of = [&](int y) { return (y % 4 == 0) ? other : s_palette; };
  for (int frame = 0; frame < 2; ++frame) {
    for (int y = 0; y < 224; ++y) {
      f.plain_row(y, false);
      gvdp_hd_palette_step(y, table_of(y));
    }
    const HdFrameView* v = gvdp_hd_acquire();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->palette_count, 2u);
    const uint32_t a = v->row_table[0].w[kHdRowPalette], b = v->row_table[1].w[kHdRowPalette];
    EXPECT_NE(a, b);
    for (int y = 0; y < 224; ++y) EXPECT_EQ(v->row_table[y].w[kHdRowPalette], y % 4 == 0 ? a : b) << y;
    EXPECT_EQ(0, std::memcmp(v->palettes[a], other, sizeof other));
    EXPECT_EQ(0, std::memcmp(v->palettes[b], s_palette, sizeof other));
    gvdp_hd_release(v);
  }
}

TEST(HdCapture, GeometryRules) {
  struct Case {
    const char* name;
    uint8_t reg1, reg12;
    int line, width, left, drawn;
    bool accepted;
    uint32_t height;
  };
  const Case cases[] = {
      {"28 cells", 0x00, 0x00, 223, 320, 0, 320, true, 224},
      {"28 cells, line 224", 0x00, 0x00, 224, 320, 0, 320, false, 224},
      {"30 cells, line 239", 0x08, 0x00, 239, 320, 0, 320, true, 240},
      {"30 cells, line 240 (241st)", 0x08, 0x00, 240, 320, 0, 320, false, 240},
      {"interlace double 28 cells", 0x00, 0x06, 447, 320, 0, 320, true, 448},
      {"interlace double 30 cells", 0x08, 0x06, 479, 320, 0, 320, true, 480},
      {"interlace mode 1 is single", 0x00, 0x02, 224, 320, 0, 320, false, 224},
      {"width change", 0x00, 0x00, 5, 256, 0, 256, false, 224},
      {"left beyond width", 0x00, 0x00, 5, 320, 321, 0, false, 224},
      {"drawn beyond width", 0x00, 0x00, 5, 320, 10, 311, false, 224},
      {"negative line", 0x00, 0x00, -1, 320, 0, 320, false, 224},
  };
  for (const Case& c : cases) {
    HdFixture f;
    f.m->vdp.reg[1] = c.reg1;
    f.m->vdp.reg[12] = c.reg12;
    f.begin(0);
    gvdp_hd_end_row();
    gvdp_hd_palette_step(0, s_palette);
    const HdFrameView* v = f.building();
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->frame_height, c.height) << c.name;
    gvdp_hd_begin_row(f.m, c.line, c.width, c.left, c.drawn, 0, 0, 1, 0);
    EXPECT_EQ(g_gvdp_hd_capture_active, c.accepted ? 1 : 0) << c.name;
    EXPECT_EQ(v->valid, c.accepted ? 1u : 0u) << c.name;
    gvdp_hd_end_row();
  }

  // A span outside the row or longer than 8 abandons the frame.
  const Emit bad[] = {{0, 316, 5, 1, 0, 0, 0, 0, 255}, {0, 320, 1, 1, 0, 0, 0, 0, 255},
                      {0, 0, 9, 1, 0, 0, 0, 0, 255},   {0, 0, 4, 1, 5, 0, 0, 0, 255},
                      {2, -1, 2, 1, 0, 0, 0, 0, 3}};
  for (const Emit& e : bad) {
    HdFixture f;
    f.begin(0);
    f.emit(e);
    EXPECT_EQ(g_gvdp_hd_capture_active, 0);
    EXPECT_EQ(f.building()->valid, 0u);
    gvdp_hd_end_row();
  }
}

TEST(HdCapture, TooManyTileRowsAbandonTheFrameAndTheNextStartsClean) {
  HdFixture f;
  uint32_t key = 1;
  int line = 0;
  while (key <= kHdPatternSlots + 1) {
    f.begin(line);
    for (int i = 0; i < kHdLayerSpans && key <= kHdPatternSlots + 1; ++i, ++key)
      f.emit({2, i % 320, 1, key, 0, 0, 0, 0, 1});
    gvdp_hd_end_row();
    gvdp_hd_palette_step(line, s_palette);
    ++line;
  }
  const HdFrameView* v = f.building();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->valid, 0u);
  EXPECT_EQ(v->pattern_count, kHdPatternSlots);
  for (; line < 224; ++line) f.plain_row(line);
  EXPECT_EQ(gvdp_hd_published(), -1);

  f.frame();
  const HdFrameView* held = gvdp_hd_acquire();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->valid, 1u);
  EXPECT_EQ(held->pattern_count, 1u);
  EXPECT_EQ(held->span_total, 224u * 40u);
  gvdp_hd_release(held);
}

TEST(HdCapture, ListAndPoolLimits) {
  HdFixture f;
  f.begin(0);
  for (int i = 0; i <= kHdLayerSpans; ++i) f.emit({2, i % 320, 1, uint32_t(i), 0, 0, 0, 0, 1});
  EXPECT_EQ(f.building()->valid, 0u);  // the 585th sprite span
  gvdp_hd_end_row();
  EXPECT_EQ(gvdp_hd_published(), -1);
}

TEST(HdCapture, ClaimSkipsThePublishedAndTheHeldFrame) {
  HdFixture f;
  f.frame();  // frame 0
  f.frame();  // frame 1 (frame 0 is published while it is built)
  ASSERT_EQ(gvdp_hd_published(), 1);
  HdFrame* f0 = runner_hd_frame(0);
  f0->state = 1;  // a presenter still holds frame 0
  f.begin(0);
  EXPECT_EQ(f.building(), &runner_hd_frame(2)->view);
  f0->state = 0;
  gvdp_hd_end_row();
  gvdp_hd_palette_step(0, s_palette);
  for (int y = 1; y < 224; ++y) f.plain_row(y);

  // All three taken: nothing is built and nothing stays published.
  ASSERT_EQ(gvdp_hd_published(), 2);
  const HdFrameView* held = gvdp_hd_acquire();
  ASSERT_EQ(held, &runner_hd_frame(2)->view);
  runner_hd_frame(0)->state = 1;
  runner_hd_frame(1)->state = 1;
  f.begin(0);
  EXPECT_EQ(f.building(), nullptr);
  EXPECT_EQ(gvdp_hd_published(), -1);
  EXPECT_EQ(gvdp_hd_acquire(), nullptr);
  runner_hd_frame(0)->state = 0;
  runner_hd_frame(1)->state = 0;
  gvdp_hd_release(held);
  EXPECT_EQ(runner_hd_frame(2)->state, 0);
}

TEST(HdCapture, AcquireReleaseAndReset) {
  HdFixture f;
  EXPECT_EQ(gvdp_hd_acquire(), nullptr);
  f.frame();
  const HdFrameView* a = gvdp_hd_acquire();
  const HdFrameView* b = gvdp_hd_acquire();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  HdFrame* fr = runner_hd_frame(gvdp_hd_published());
  EXPECT_EQ(fr->state, 2);
  // Pointers that are not frame handles change nothing.
  uint32_t junk[4] = {};
  gvdp_hd_release(reinterpret_cast<const HdFrameView*>(junk));
  gvdp_hd_release(nullptr);
  gvdp_hd_release(reinterpret_cast<const HdFrameView*>(reinterpret_cast<const char*>(a) + 4));
  EXPECT_EQ(fr->state, 2);
  gvdp_hd_release(a);
  gvdp_hd_release(b);
  gvdp_hd_release(b);  // never below 0
  EXPECT_EQ(fr->state, 0);

  // A state load during a frame discards it and leaves nothing published.
  for (int y = 0; y < 100; ++y) f.plain_row(y);
  const HdFrameView* partial = f.building();
  ASSERT_NE(partial, nullptr);
  gvdp_hd_reset();
  EXPECT_EQ(f.building(), nullptr);
  EXPECT_EQ(partial->valid, 0u);
  EXPECT_EQ(gvdp_hd_published(), -1);
  EXPECT_EQ(gvdp_hd_acquire(), nullptr);
  // The rest of that frame is ignored; the next one publishes.
  for (int y = 100; y < 224; ++y) f.plain_row(y);
  EXPECT_EQ(gvdp_hd_published(), -1);
  f.frame();
  EXPECT_GE(gvdp_hd_published(), 0);

  // The runtime's machine-load hook is the reset.
  ASSERT_NE(g_sim_services.hd_capture_drop, nullptr);
  g_sim_services.hd_capture_drop();
  EXPECT_EQ(gvdp_hd_published(), -1);

  // Another machine's rows are not captured into the frame.
  DuravurMachine* other = new DuravurMachine{};
  f.begin(0);
  g_gvdp_hd_capture_active = 0;  // the renderer clears it before every row
  gvdp_hd_begin_row(other, 1, 320, 0, 320, 0, 0, 1, 0);
  EXPECT_EQ(g_gvdp_hd_capture_active, 0);
  EXPECT_EQ(f.building()->valid, 1u);
  delete other;
}

TEST(HdCache, InternEvictAndRehash) {
  HdCacheEntry entries[4];
  uint32_t slots[8];
  uint32_t payload[4 * 2];
  HdCache c;
  hd_cache_init(&c, entries, slots, payload, 4, 8, 2);
  int first = -1;
  const uint32_t p1[2] = {1, 1}, p2[2] = {2, 2};
  // Same key and payload: one entry, first use once per frame.
  EXPECT_EQ(cache_intern(&c, 10, p1, 1, &first), 0u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(cache_intern(&c, 10, p1, 1, &first), 0u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(cache_intern(&c, 10, p1, 2, &first), 0u);
  EXPECT_EQ(first, 1);
  // Same key, other payload: its own entry.
  EXPECT_EQ(cache_intern(&c, 10, p2, 2, &first), 1u);
  EXPECT_EQ(cache_intern(&c, 11, p1, 2, &first), 2u);
  EXPECT_EQ(cache_intern(&c, 12, p1, 2, &first), 3u);
  // Every entry used by frame 2: the fifth fails.
  EXPECT_EQ(cache_intern(&c, 13, p1, 2, &first), kHdInternFailed);
  EXPECT_EQ(c.deleted, 0u);
  // In frame 3 the clock hand recycles entries frame 3 has not used.
  EXPECT_EQ(cache_intern(&c, 11, p1, 3, &first), 2u);
  const uint32_t e = cache_intern(&c, 13, p1, 3, &first);
  EXPECT_NE(e, kHdInternFailed);
  EXPECT_NE(e, 2u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(c.deleted, 1u);
  // The evicted key is gone; the others are still found.
  int again = -1;
  EXPECT_EQ(cache_intern(&c, 13, p1, 3, &again), e);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(cache_intern(&c, 11, p1, 3, &again), 2u);
  // A second eviction reaches a quarter of the slots: the rehash clears the
  // deleted slots and every entry stays reachable.
  const uint32_t e2 = cache_intern(&c, 14, p2, 3, &first);
  ASSERT_NE(e2, kHdInternFailed);
  EXPECT_EQ(c.deleted, 2u);
  cache_rehash(&c);
  EXPECT_EQ(c.deleted, 0u);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_NE(slots[s], 0xFFFFFFFFu);
  EXPECT_EQ(cache_intern(&c, 13, p1, 3, &again), e);
  EXPECT_EQ(cache_intern(&c, 14, p2, 3, &again), e2);
  EXPECT_EQ(cache_intern(&c, 11, p1, 3, &again), 2u);
  // Below a quarter the rehash leaves the table alone.
  c.deleted = 1;
  cache_rehash(&c);
  EXPECT_EQ(c.deleted, 1u);
}

TEST(HdCache, HashesAndOrder) {
  EXPECT_EQ(hd_cache_hash(0), 0u);
  const uint64_t k = 0x123456789ABCDEFull;
  uint64_t h = k ^ (k >> 33);
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  EXPECT_EQ(hd_cache_hash(k), h);
  uint32_t t[256] = {};
  uint64_t want = 0x14650FB0739D0383ull;
  for (int i = 0; i < 256; ++i) want *= 0x100000001B3ull;
  EXPECT_EQ(hd_palette_key(t), want);
  t[255] = 1;
  EXPECT_NE(hd_palette_key(t), want);
  const HdSpan a{5, 0, 0, 0}, b{0x80000000u, 0, 0, 0};
  EXPECT_EQ(compare_span(&a, &b), -1);
  EXPECT_EQ(compare_span(&b, &a), 1);
  EXPECT_EQ(compare_span(&a, &a), 0);
}

// Whole frames from the VDP renderer: the reference picture of the captured
// frame equals the native rows on random VDP states.
TEST(HdCapture, ReferencePictureEqualsNativeRowsOnRandomStates) {
  std::mt19937_64 rng(0x4D21);
  vdptest::Fixture vf;
  HdFixture hf;
  std::vector<std::vector<uint8_t>> native;
  for (int n = 0; n < 40; ++n) {
    const HdFrameView* v = capture_random_frame(vf, rng, &native, nullptr);
    const int height = int(native.size());
    ASSERT_NE(v, nullptr) << "state " << n;
    ASSERT_EQ(int(v->frame_height), height);
    ASSERT_TRUE(duravur_hd_frame_drawable(v, int(native[0].size()), height)) << "state " << n;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < int(native[size_t(y)].size()); ++x) {
        uint32_t slot = 0;
        ASSERT_EQ(hd_reference_index(v, x, y, &slot), native[size_t(y)][size_t(x)])
            << "state " << n << " x " << x << " y " << y;
        ASSERT_EQ(hd_reference_argb(v, x, y, nullptr), gvdp_cram_argb()[native[size_t(y)][size_t(x)]]);
      }
    gvdp_hd_release(v);
  }
}

}  // namespace
