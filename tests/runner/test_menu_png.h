// PNG files for the menu tests: an 8-bit RGB writer (filter 0, one zlib
// stream) for the goldens, and a reader of such files (any deflate blocks,
// filter 0 rows) for the goldens and the window captures.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace menu_png {

// Appends the most significant byte first, the order PNG uses for its integers: 320 (0x140) goes
// in as 00 00 01 40.
inline void put_be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The length field counts the data alone, while the CRC covers type and data together, so both are
// joined in `body` first. `type` must point to at least four characters.
inline void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace menu_png

// `stride` counts pixels, not bytes, and may exceed `w`. The top byte of each pixel is dropped, so
// alpha does not reach the file.
inline bool menu_png_write(const std::string& path, const uint32_t* px, int w, int h, int stride) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * stride + x];
      raw.push_back(p >> 16 & 0xFF);
      raw.push_back(p >> 8 & 0xFF);
      raw.push_back(p & 0xFF);
    }
  }
  // This is the worst-case size; compress2 replaces `zlen` with the size really used, and the
  // resize below trims to it.
  uLongf zlen = compressBound(raw.size());
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), raw.size(), 9) != Z_OK) return false;
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  menu_png::put_be32(ihdr, static_cast<uint32_t>(w));
  menu_png::put_be32(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8 and colour type 2 (RGB), then compression, filter method and interlace, all 0. The
  // reader checks the first two.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  menu_png::put_chunk(out, "IHDR", ihdr);
  menu_png::put_chunk(out, "IDAT", z);
  menu_png::put_chunk(out, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return file.good();
}

// Opaque ARGB pixels of an 8-bit RGB PNG with filter-0 rows; false otherwise.
inline bool menu_png_read(const std::string& path, int* w, int* h, std::vector<uint32_t>* px) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (d.size() < 8 || std::memcmp(d.data(), "\x89PNG\r\n\x1A\n", 8) != 0) return false;
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]);
  };
  std::vector<uint8_t> z;
  *w = *h = 0;
  for (size_t at = 8; at + 12 <= d.size();) {
    uint32_t len = be32(at);
    if (at + 12 + len > d.size()) return false;
    std::string type(reinterpret_cast<const char*>(&d[at + 4]), 4);
    if (type == "IHDR") {
      *w = static_cast<int>(be32(at + 8));
      *h = static_cast<int>(be32(at + 12));
      if (d[at + 16] != 8 || d[at + 17] != 2) return false;
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so their data is joined before
      // inflating.
      z.insert(z.end(), d.begin() + at + 8, d.begin() + at + 8 + len);
    }
    // The 12 bytes are the length, type and CRC fields around the data.
    at += 12 + len;
  }
  // Also rejects a file without IHDR, since both sizes start at 0.
  if (*w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return false;
  // One filter byte plus three per pixel in each row: 320x224 gives 224 * 961 = 215264 bytes.
  uLongf rawlen = static_cast<uLongf>(*h) * (1 + 3 * static_cast<uLongf>(*w));
  std::vector<uint8_t> raw(rawlen);
  if (uncompress(raw.data(), &rawlen, z.data(), z.size()) != Z_OK) return false;
  // Failures before this point leave the caller's pixels alone; a refused row below leaves the
  // rows before it.
  px->clear();
  for (int y = 0; y < *h; ++y) {
    const uint8_t* r = &raw[static_cast<size_t>(y) * (1 + 3 * *w)];
    if (r[0] != 0) return false;
    for (int x = 0; x < *w; ++x)
      px->push_back(0xFF000000u | r[1 + 3 * x] << 16 | r[2 + 3 * x] << 8 | r[3 + 3 * x]);
  }
  return true;
}
