// A race-like VDP screen built directly in the machine record: 32-cell mode,
// 64x64-cell planes at $C000 (A) and $E000 (B), a race HBlank routine word at
// the trampoline, scenery and road in plane B, HUD digits in plane A, a window
// band over lines 0-7 and black lines from 208 on. Also a tiny PNG codec for
// the committed pictures.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"
#include "support/child_guard.h"

namespace ws {

inline constexpr uint32_t kWindowBase = 0xA000;  // reg 3 = $28
inline constexpr uint32_t kHscroll = 0xB800;     // reg 13 = $2E
inline constexpr uint32_t kSprites = 0xBC00;     // reg 5 = $5E

// Colours (palette 0): 1 sky, 2 light sky, 3 mountain, 4 snow, 5 grass, 6
// dark grass, 7 road, 8 road line, 9 kerb red, 10 kerb white, 11 black,
// 12 window bar, 13 HUD yellow, 14 HUD white, 15 car.
inline constexpr uint16_t kCram[16] = {0x0E86, 0x0E64, 0x0EA8, 0x0642, 0x0EEE, 0x04A2, 0x0282, 0x0666,
                                       0x0EEE, 0x000E, 0x0EEE, 0x0000, 0x0420, 0x00EE, 0x0EEE, 0x002E};

// Runs one test of this program in a fresh process with extra environment
// variables (standard output discarded); its exit status, -1 when it did not
// exit normally.
inline int run_child_test(const char* filter, std::initializer_list<std::pair<const char*, const char*>> env) {
  const pid_t pid = guarded_fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name, value, 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    const std::string arg = std::string("--gtest_filter=") + filter;
    execl("/proc/self/exe", "test_game", arg.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void vram16(uint32_t a, uint16_t v) {
  g_machine.vdp.vram[a & 0xFFFF] = uint8_t(v >> 8);
  g_machine.vdp.vram[(a + 1) & 0xFFFF] = uint8_t(v);
}

// Tile bank: patterns deduplicated, from tile 1 up.
struct TileBank {
  std::map<std::vector<uint8_t>, uint16_t> ids;
  uint16_t next = 1;
  uint16_t add(const uint8_t px[64]) {
    std::vector<uint8_t> key(px, px + 64);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    const uint16_t t = next++;
    for (int i = 0; i < 64; i += 2) g_machine.vdp.vram[t * 32 + i / 2] = uint8_t(px[i] << 4 | px[i + 1]);
    ids.emplace(key, t);
    return t;
  }
};

// Plane B picture: sky, mountains, grass and a road in perspective.
inline uint8_t scenery(int x, int y) {
  if (y >= 208) return 11;
  if (y < 64) return (y / 8) & 1 ? 2 : 1;
  const double t = x * (2.0 * 3.14159265358979 / 512.0);  // one period per plane width
  const int ridge = 96 - int(20.0 * (0.5 + 0.5 * std::sin(t * 4)) + 10.0 * (0.5 + 0.5 * std::sin(t * 11)));
  if (y < 96) return y >= ridge ? (y < ridge + 3 ? 4 : 3) : 1;
  // Road centred on column 128 of every plane width, widening downwards.
  const int half = 8 + (y - 96) * 7 / 8;
  const int cx = ((x % 512) + 512) % 512;
  const int d = cx > 384 ? cx - 512 - 128 : cx - 128;
  const int ad = d < 0 ? -d : d;
  if (ad < half) return (ad < 2 && ((y / 6) & 1)) ? 8 : 7;
  if (ad < half + 4) return ((y / 4) & 1) ? 9 : 10;
  return ((y / 6) & 1) ? 5 : 6;
}

inline void put_entry(uint32_t base, int cells, int cx, int cy, uint16_t e) {
  vram16(base + uint32_t(cy * cells + cx) * 2, e);
}

// A digit-like HUD tile of colour c (a ring with a gap, opaque).
inline void hud_tile(uint16_t tile, uint8_t c) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; x += 2) {
      const bool on0 = (y == 0 || y == 7 || x == 0) && !(y == 3);
      const bool on1 = (y == 0 || y == 7 || x + 1 == 7);
      g_machine.vdp.vram[tile * 32 + y * 4 + x / 2] = uint8_t((on0 ? c : 0) << 4 | (on1 ? c : 0));
    }
}

// Solid tile of one colour.
inline void solid_tile(uint16_t tile, uint8_t c) {
  for (int i = 0; i < 32; ++i) g_machine.vdp.vram[tile * 32 + i] = uint8_t(c << 4 | c);
}

struct Fixture {
  TileBank bank;
};

// Builds the whole race-like screen. HUD digits: tile 5 at cell (1, 2) (native
// columns 8-15, left group), tile 70 at cell (25, 2) (columns 200-207, right
// group). Sprite 0: a 4x2-cell car at screen (112, 170). Returns the next
// free tile of the scenery bank (must stay below the car's tile 1000).
inline int build_race_screen() {
  duravur_machine_power_on();
  std::memset(g_ram, 0, kRamSize);
  DuravurVdp& v = g_machine.vdp;
  std::memset(v.vram, 0, sizeof v.vram);
  const uint8_t regs[24] = {0x04, 0x44, 0x30, 0x28, 0x07, 0x5E, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,
                            0x00, 0x2E, 0x00, 0x02, 0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::memcpy(v.reg, regs, 24);
  for (int i = 0; i < 64; ++i) v.cram[i] = 0;
  for (int i = 0; i < 16; ++i) v.cram[i] = kCram[i];
  v.cram[16 + 13] = 0x00EE, v.cram[16 + 14] = 0x0EEE, v.cram[16 + 15] = 0x0E00;
  v.vsram[0] = v.vsram[1] = 0;
  // Race HBlank routine and one player.
  g_ram[0xF9FE] = 0x2C, g_ram[0xF9FF] = 0x9D;
  TileBank bank;
  bank.next = 140;  // tiles 4-132 are the HUD's
  uint8_t px[64];
  for (int cy = 0; cy < 64; ++cy)
    for (int cx = 0; cx < 64; ++cx) {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px[y * 8 + x] = scenery(cx * 8 + x, (cy * 8 + y) & 0x1FF);
      put_entry(0xE000, 64, cx, cy, bank.add(px));
    }
  // Window band: bar tiles with priority over lines 0-7.
  solid_tile(2, 12);
  for (int cx = 0; cx < 32; ++cx) put_entry(kWindowBase, 32, cx, 0, 0x8002);
  // HUD digits in plane A (palette 1, priority).
  hud_tile(5, 13);
  hud_tile(70, 14);
  put_entry(0xC000, 64, 1, 2, 0xA005);
  put_entry(0xC000, 64, 25, 2, 0xA046);
  // A car sprite: tiles 1000.. solid colour 15 body with a darker middle.
  for (int t = 0; t < 8; ++t) solid_tile(uint16_t(1000 + t), 15);
  solid_tile(1002, 11);
  const uint32_t s = kSprites;
  vram16(s + 0, 128 + 170);
  vram16(s + 2, 0x0D00);  // 4 x 2 cells, link 0
  vram16(s + 4, 1000);
  vram16(s + 6, 128 + 112);
  return bank.next;
}

// The VDP's own native row (ARGB) for a line.
inline void native_row(int line, uint32_t* out) {
  uint8_t idx[kGvdpMaxRow];
  const int w = gvdp_render_scanline(&g_machine.vdp, line, idx);
  for (int i = 0; i < w; ++i) {
    const uint8_t c = idx[i];
    out[i] = c < 64 ? duravur_dac_colors[gvdp_dac_index(g_machine.vdp.cram[c])] : 0xFF000000u;
  }
}

inline uint32_t argb(uint16_t cram) { return duravur_dac_colors[gvdp_dac_index(cram)]; }

// Colour of plane pixel p (0 = backdrop) of the fixture's palette.
inline uint32_t colour_of(uint8_t p) {
  return argb(g_machine.vdp.cram[p ? p : (g_machine.vdp.reg[7] & 0x3F)]);
}

// Reference plane fetch for entries without flips.
inline uint8_t ref_pixel(uint32_t base, int x, int y) {
  x &= 511, y &= 511;
  const uint32_t a = base + uint32_t((y >> 3) * 64 + (x >> 3)) * 2;
  const uint16_t e = uint16_t(g_machine.vdp.vram[a] << 8 | g_machine.vdp.vram[a + 1]);
  const uint8_t b = g_machine.vdp.vram[(e & 0x7FF) * 32 + (y & 7) * 4 + (x & 7) / 2];
  const int c = (x & 1) ? (b & 15) : (b >> 4);
  return c ? uint8_t(((e >> 13) & 3) * 16 + c) : 0;
}

// Clears the video layer's settings, frame state and line context.
inline void reset_video() {
  unsetenv("QD2_HIDE_OVERSCAN");
  unsetenv("QD2_HUD_MODE");
  g_qd2_video.mode = 0;
  g_qd2_video.ratio = 16.0 / 9.0;
  g_qd2_video.hide_overscan = 1;
  g_qd2_video.hud_edges = 0;
  g_qd2_video.hud_configured = 1;
  g_qd2_highres_scale = 1;
  g_qd2_video.race60 = 0;
  g_qd2_video.highres_wanted = 0;
  g_qd2_video.presented_cropped = 0;
  g_qd2_frame = Qd2FrameState{};
  g_qd2_line = Qd2LineContext{};
}

// Draws a whole frame of dst_w-wide rows through the line renderer.
inline std::vector<uint32_t> draw_frame(int dst_w, void (*tweak)(int line, uint32_t* row) = nullptr) {
  std::vector<uint32_t> frame(size_t(dst_w) * 224);
  uint32_t row[kGvdpMaxRow];
  for (int line = 0; line < 224; ++line) {
    native_row(line, row);
    if (tweak) tweak(line, row);
    qd2_video_scanline(&g_machine, line, row, gvdp_active_width(&g_machine.vdp), &frame[size_t(line) * dst_w], dst_w);
  }
  return frame;
}

// ---------------------------------------------------------------- PNG (RGB, 8 bits, filter 0)

inline void be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char(v >> (i * 8)));
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

inline std::string png_encode(const uint32_t* px, int w, int h) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = px[size_t(y) * w + x];
      raw.push_back(char(c >> 16)), raw.push_back(char(c >> 8)), raw.push_back(char(c));
    }
  }
  uLongf n = compressBound(uLong(raw.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  z.resize(n);
  std::string ihdr;
  be32(ihdr, uint32_t(w)), be32(ihdr, uint32_t(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

// Decodes what png_encode writes (filter 0 rows only); false otherwise.
inline bool png_decode(const std::string& d, int* w, int* h, std::vector<uint32_t>* px) {
  if (d.size() < 8 || d.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return false;
  auto rd = [&](size_t p) {
    return uint32_t(uint8_t(d[p])) << 24 | uint32_t(uint8_t(d[p + 1])) << 16 | uint32_t(uint8_t(d[p + 2])) << 8 |
           uint8_t(d[p + 3]);
  };
  std::string z;
  size_t p = 8;
  *w = *h = 0;
  while (p + 12 <= d.size()) {
    const uint32_t len = rd(p);
    const std::string type = d.substr(p + 4, 4);
    if (p + 12 + len > d.size()) return false;
    if (type == "IHDR") *w = int(rd(p + 8)), *h = int(rd(p + 12));
    if (type == "IDAT") z += d.substr(p + 8, len);
    p += 12 + len;
  }
  if (*w <= 0 || *h <= 0) return false;
  uLongf n = uLongf(size_t(*h) * (size_t(*w) * 3 + 1));
  std::string raw(n, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &n, reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())) !=
          Z_OK ||
      n != raw.size())
    return false;
  px->assign(size_t(*w) * *h, 0);
  for (int y = 0; y < *h; ++y) {
    const size_t r = size_t(y) * (size_t(*w) * 3 + 1);
    if (raw[r] != 0) return false;
    for (int x = 0; x < *w; ++x) {
      const size_t q = r + 1 + size_t(x) * 3;
      (*px)[size_t(y) * *w + x] =
          0xFF000000u | uint32_t(uint8_t(raw[q])) << 16 | uint32_t(uint8_t(raw[q + 1])) << 8 | uint8_t(raw[q + 2]);
    }
  }
  return true;
}

}  // namespace ws
