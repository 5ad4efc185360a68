// PNG writer: file structure checked byte by byte and decoded with zlib, the
// split into stored blocks, and writes that fail part-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/present.h"
#include "runner/runner_test_util.h"
#include "runner/screenshot.h"

namespace {

// PNG stores its integers high byte first. Each char goes through uint8_t before widening, since a
// signed char such as FB would otherwise sign-extend and set the bits above it. The caller must
// make sure that four bytes are there from `at`.
uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

struct Chunk {
  std::string type, data;
};

// Splits a PNG into its chunks, checking the signature and every CRC.
std::vector<Chunk> chunks(const std::string& png) {
  std::vector<Chunk> out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  size_t at = 8;
  // 12 is what a chunk takes besides its data: length, type and CRC, 4 bytes each. An IEND without
  // data is exactly 12 bytes long and still gets its turn.
  while (at + 12 <= png.size()) {
    uint32_t len = be32(png, at);
    Chunk c{png.substr(at + 4, 4), png.substr(at + 8, len)};
    // The CRC covers type and data but not the length field, hence the start at + 4 and len + 4
    // bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), len + 4);
    EXPECT_EQ(be32(png, at + 8 + len), (uint32_t)crc) << c.type;
    out.push_back(c);
    at += 12 + len;
  }
  // Stray bytes after the last whole chunk show up here.
  EXPECT_EQ(at, png.size());
  return out;
}

// Decodes an RGB PNG written by png_write_argb into ARGB pixels (alpha FF).
std::vector<uint32_t> decode(const std::string& png, int* w, int* h) {
  std::vector<Chunk> cs = chunks(png);
  EXPECT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0].type, "IHDR");
  EXPECT_EQ(cs[1].type, "IDAT");
  EXPECT_EQ(cs[2].type, "IEND");
  *w = (int)be32(cs[0].data, 0);
  *h = (int)be32(cs[0].data, 4);
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace 0. The explicit 5
  // keeps the zero bytes in the string.
  EXPECT_EQ(cs[0].data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
  size_t raw_len = (size_t)*h * (1 + 3 * (size_t)*w);
  // With the spare byte, a stream one byte too long still decodes and is caught by the length
  // check below.
  std::vector<uint8_t> raw(raw_len + 1);
  uLongf got = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(cs[1].data.data()), cs[1].data.size()),
            Z_OK);
  EXPECT_EQ(got, raw_len);
  std::vector<uint32_t> px;
  for (int y = 0; y < *h; ++y) {
    const uint8_t* row = raw.data() + (size_t)y * (1 + 3 * (size_t)*w);
    // Filter 0 leaves the row's bytes as they are, so the loop below can read the colours
    // directly.
    EXPECT_EQ(row[0], 0);
    for (int x = 0; x < *w; ++x)
      px.push_back(0xFF000000u | uint32_t(row[1 + 3 * x]) << 16 | uint32_t(row[2 + 3 * x]) << 8 | row[3 + 3 * x]);
  }
  return px;
}

TEST(PngWriter, OnePixelIsOneStoredBlockOfFourBytes) {
  TempDir dir;
  std::string path = dir.file("one.png");
  const uint32_t px = 0x80123456;  // alpha is dropped
  ASSERT_EQ(png_write_argb(path.c_str(), &px, 1, 1, 1), 0);
  std::string png = read_file(path);
  std::vector<Chunk> cs = chunks(png);
  ASSERT_EQ(cs.size(), 3u);
  // zlib header, one final stored block LEN 4 / NLEN, filter 0 + RGB, Adler-32.
  const std::string expect("\x78\x01\x01\x04\x00\xFB\xFF\x00\x12\x34\x56", 11);
  // 2 bytes of zlib header, 5 of block header, 4 raw bytes and 4 of Adler-32.
  ASSERT_EQ(cs[1].data.size(), 15u);
  EXPECT_EQ(cs[1].data.substr(0, 11), expect);
  const uint8_t raw[4] = {0, 0x12, 0x34, 0x56};
  EXPECT_EQ(be32(cs[1].data, 11), (uint32_t)adler32(1, raw, 4));
  EXPECT_EQ(cs[2].data, "");
  int w, h;
  EXPECT_EQ(decode(png, &w, &h), std::vector<uint32_t>{0xFF123456u});
}

TEST(PngWriter, WideRowsSplitIntoBlocksOfAtMost65535OnlyTheLastFinal) {
  // 10,000 pixels: 30,001 raw bytes per row; 5 rows = 150,005 bytes.
  const int w = 10000, h = 5, stride = 10007;
  std::vector<uint32_t> pixels((size_t)stride * h);
  // The values vary so that a shifted pixel or row is noticed, and alpha is FF because decode()
  // always returns FF.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
  TempDir dir;
  std::string path = dir.file("wide.png");
  ASSERT_EQ(png_write_argb(path.c_str(), pixels.data(), w, h, stride), 0);
  std::string png = read_file(path);
  std::vector<Chunk> cs = chunks(png);
  const std::string& z = cs[1].data;
  size_t at = 2, total = 0;
  std::vector<int> finals;
  std::vector<size_t> lens;
  // The last 4 bytes are the Adler-32, not a block.
  while (at < z.size() - 4) {
    finals.push_back(z[at]);
    // Deflate stores LEN and NLEN low byte first, unlike the integers be32() reads.
    size_t len = uint8_t(z[at + 1]) | size_t(uint8_t(z[at + 2])) << 8;
    size_t nlen = uint8_t(z[at + 3]) | size_t(uint8_t(z[at + 4])) << 8;
    EXPECT_EQ(len ^ 0xFFFF, nlen);
    lens.push_back(len);
    total += len;
    at += 5 + len;
  }
  // 150,005 - 2 * 65,535 = 18,935. The blocks are cut without regard to the 30,001-byte rows.
  EXPECT_EQ(lens, (std::vector<size_t>{65535, 65535, 18935}));
  EXPECT_EQ(finals, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(total, 150005u);
  int dw, dh;
  std::vector<uint32_t> got = decode(png, &dw, &dh);
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(got[(size_t)y * w + x], pixels[(size_t)y * stride + x]);
}

TEST(PngWriter, RefusesEmptyPicturesAndUnopenablePaths) {
  TempDir dir;
  uint32_t px = 0;
  EXPECT_EQ(png_write_argb(dir.file("a.png").c_str(), &px, 0, 1, 1), -1);
  EXPECT_EQ(png_write_argb(dir.file("a.png").c_str(), &px, 1, 0, 1), -1);
  EXPECT_EQ(png_write_argb(dir.file("no/such/dir.png").c_str(), &px, 1, 1, 1), -1);
  EXPECT_TRUE(dir.names().empty());
}

TEST(PngWriter, AWriteThatFailsPartWayRemovesTheFile) {
  // A child with a 4 KiB file-size limit: the write fails with EFBIG part-way.
  TempDir dir;
  std::string path = dir.file("big.png");
  std::vector<uint32_t> pixels(320 * 224, 0xFF336699u);
  // The size limit holds for the whole process, so only a child may take it on.
  pid_t pid = fork();
  if (pid == 0) {
    // By default SIGXFSZ would kill the child; ignored, it lets the write return an error.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    int r = png_write_argb(path.c_str(), pixels.data(), 320, 224, 320);
    // _exit skips destructors and exit handlers, which the child must not run on its copy of the
    // test.
    _exit(r == -1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.names().empty());
}

TEST(PngWriter, ADeviceTargetIsNeverRemoved) {
  std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
  // /dev/full opens normally, but writing to it fails with ENOSPC.
  EXPECT_EQ(png_write_argb("/dev/full", pixels.data(), 64, 64, 64), -1);
  struct stat st;
  EXPECT_EQ(stat("/dev/full", &st), 0);
}

TEST(Screenshot, WritesTheVisibleFrameBufferAndReportsFailures) {
  present_reset();
  s_screen_width = 3;
  s_screen_height = 2;
  // Row and column can be read from the value: row 1, column 2 gives 0x12.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) s_framebuf[y * s_frame_stride + x] = 0xFF000000u | uint32_t(y * 16 + x);
  TempDir dir;
  std::string path = dir.file("shot.png");
  testing::internal::CaptureStderr();
  // Here 1 means written and 0 failed, unlike png_write_argb's 0 and -1.
  EXPECT_EQ(runner_write_screenshot_file(path.c_str()), 1);
  EXPECT_EQ(runner_write_screenshot_file(dir.file("missing/shot.png").c_str()), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[SCREENSHOT] wrote " + path + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[SCREENSHOT] failed to write " + dir.file("missing/shot.png") + ": No such file or directory\n"),
            std::string::npos)
      << err;
  int w, h;
  EXPECT_EQ(decode(read_file(path), &w, &h),
            (std::vector<uint32_t>{0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000010u, 0xFF000011u, 0xFF000012u}));
  present_reset();
}

}  // namespace
