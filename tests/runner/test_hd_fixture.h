// Fixture builder for the HD capture and renderer tests: the capture
// installed over a fake machine, span requests as the renderer makes them,
// and whole frames captured from the VDP renderer on random states.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/hd_capture.h"
#include "tests/support/xvfb.h"
#include "runtime/machine.h"
#include "runtime/test_vdp_render_fixture.h"
#include "runtime/test_vdp_render_reference.h"
#include "runtime/vdp_render.h"

namespace hdtest {

// A span request as the renderer makes it.
struct Emit {
  int layer, x, count;
  uint32_t key;
  int sub, hflip, palette_base, priority, mask;
};

inline uint32_t s_palette[256];

// Capture installed over a fake machine whose VDP registers give the height.
struct HdFixture {
  DuravurMachine* m = new DuravurMachine{};
  HdFixture() {
    EXPECT_EQ(runner_hd_capture_init(1), 1);
    hd_caches_clear();
    gvdp_hd_reset();
    for (int i = 0; i < 256; ++i) s_palette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  }
  ~HdFixture() {
    runner_hd_capture_uninstall();
    delete m;
  }
  void begin(int line, int width = 320, int left = 0, int drawn = -1) {
    gvdp_hd_begin_row(m, line, width, left, drawn < 0 ? width - left : drawn, 5, 192, 1, 0);
  }
  void emit(const Emit& e) {
    gvdp_hd_emit(e.layer, e.x, e.count, e.key, e.sub, e.hflip, e.palette_base, e.priority, e.mask);
  }
  // One row with a plane-A run per 8 pixels and its colour table.
  void plain_row(int line, bool palette = true) {
    begin(line);
    for (int x = 0; x < 320; x += 8) emit({0, x, 8, 0x12345678u, 0, 0, 16, 0, 255});
    gvdp_hd_end_row();
    if (palette) gvdp_hd_palette_step(line, s_palette);
  }
  void frame(int rows = 224) {
    for (int y = 0; y < rows; ++y) plain_row(y);
  }
  const HdFrameView* building() {
    for (int i = 0; i < 3; ++i)
      if (runner_hd_frame(i)->state == kHdStateBuilding) return &runner_hd_frame(i)->view;
    return nullptr;
  }
};

// Randomises the VDP, renders and captures a whole frame (native rows in
// `native`, ARGB in `argb`, 512 pixels a row) and returns the published frame
// held, or null.
inline const HdFrameView* capture_random_frame(vdptest::Fixture& vf, std::mt19937_64& rng,
                                               std::vector<std::vector<uint8_t>>* native,
                                               std::vector<uint32_t>* argb, bool interlace_too = true) {
  vdpref::randomise(*vf.get(), rng);
  vf->reg[12] &= uint8_t(interlace_too && rng() % 4 == 0 ? 0x0F : 0x09);
  vf->reg[1] = uint8_t((vf->reg[1] & 0x40) | (rng() % 3 == 0 ? 0x08 : 0));
  gvdp_set_unlimited_sprites(rng() % 4 == 0);
  gvdp_set_ws_bgdiag(rng() % 6 == 0);
  gvdp_set_black_bars(int(rng() & 1));
  gvdp_rebuild_cram_argb(vf.get());
  const int height = ((vf->reg[1] & 0x08) ? 240 : 224) * (((vf->reg[12] & 6) == 6) ? 2 : 1);
  native->assign(size_t(height), {});
  if (argb) argb->assign(size_t(height) * 512, 0);
  for (int y = 0; y < height; ++y) {
    (*native)[size_t(y)] = vf.render(y);
    if (argb)
      for (size_t x = 0; x < (*native)[size_t(y)].size(); ++x)
        (*argb)[size_t(y) * 512 + x] = gvdp_cram_argb()[(*native)[size_t(y)][x]];
    gvdp_hd_palette_step(y, gvdp_cram_argb());
  }
  return gvdp_hd_acquire();
}


// An 8-bit RGB PNG without interlace (filter 0 rows) as ARGB pixels; false
// when it is not one.
inline bool decode_png_rgb(const std::string& data, uint32_t* w, uint32_t* h, std::vector<uint32_t>* argb) {
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
           uint32_t(uint8_t(data[at + 2])) << 8 | uint8_t(data[at + 3]);
  };
  if (data.size() < 33 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  *w = be32(16);
  *h = be32(20);
  if (data[24] != 8 || data[25] != 2 || data[28] != 0 || *w == 0 || *h == 0 || *w > 65536 || *h > 65536)
    return false;
  std::string z;
  for (size_t pos = 8; pos + 12 <= data.size();) {
    const uint32_t n = be32(pos);
    if (pos + 12 + n > data.size()) return false;
    if (data.compare(pos + 4, 4, "IDAT") == 0) z.append(data, pos + 8, n);
    pos += 12 + n;
  }
  const size_t stride = size_t(*w) * 3 + 1;
  std::vector<uint8_t> raw(stride * *h);
  uLongf len = raw.size();
  if (uncompress(raw.data(), &len, reinterpret_cast<const Bytef*>(z.data()), z.size()) != Z_OK || len != raw.size())
    return false;
  argb->assign(size_t(*w) * *h, 0);
  for (uint32_t y = 0; y < *h; ++y) {
    const uint8_t* row = &raw[y * stride];
    if (row[0] != 0) return false;
    for (uint32_t x = 0; x < *w; ++x)
      (*argb)[size_t(y) * *w + x] =
          0xFF000000u | uint32_t(row[1 + 3 * x]) << 16 | uint32_t(row[2 + 3 * x]) << 8 | row[3 + 3 * x];
  }
  return true;
}

}  // namespace hdtest
