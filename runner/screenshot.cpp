// PNG writer and screenshots.
#include "runner/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runner/present.h"
#include "runner/session.h"
#include "runner/startup.h"
#include "runtime/host_file.h"

// Filled by the first png_crc32 call and constant afterwards; the plain ready flag assumes calls
// come from one thread at a time.
static uint32_t s_crc_table[256];
static bool s_crc_table_ready;

uint32_t png_crc32(uint32_t crc, const uint8_t* data, size_t len) {
  if (!s_crc_table_ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Eight steps shift one byte value out through the reflected polynomial. For n = 128, seven
      // shifts bring c to 1 and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      s_crc_table[n] = c;
    }
    s_crc_table_ready = true;
  }
  // Undoes the inversion the previous call returned with, so chunk type and data can be summed in
  // two calls; a first crc of 0 becomes ~0.
  crc = ~crc;
  for (size_t i = 0; i < len; ++i) crc = s_crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t png_adler32(uint32_t adler, const uint8_t* data, size_t len) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (len > 0) {
    // From sums of at most 65520, 5552 bytes of 255 bring b to 4,294,690,200, just inside 32 bits.
    size_t chunk = len < 5552 ? len : 5552;  // no overflow before the modulo
    len -= chunk;
    while (chunk--) {
      a += *data++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

static void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length) {
  uint8_t head[8];
  put_be32(head, length);
  std::memcpy(head + 4, type, 4);
  // A chunk's CRC covers type and data but not the length field, hence the start at head + 4.
  uint32_t crc = png_crc32(0, head + 4, 4);
  if (length) crc = png_crc32(crc, data, length);
  uint8_t tail[4];
  put_be32(tail, crc);
  if (std::fwrite(head, 1, 8, file) != 8) return -1;
  if (length && std::fwrite(data, 1, length, file) != length) return -1;
  if (std::fwrite(tail, 1, 4, file) != 4) return -1;
  return 0;
}

uint8_t* png_stored_zlib(const uint8_t* raw, size_t raw_len, size_t* out_len) {
  // Rounds up, as a stored block holds at most 65535 bytes: 65536 bytes take two blocks. Empty
  // input still needs one block to carry the final flag.
  size_t blocks = raw_len == 0 ? 1 : (raw_len + 65534) / 65535;
  // Two header bytes, five bytes before each block and the four-byte Adler-32; 65536 raw bytes
  // give 65552.
  size_t len = 2 + raw_len + 5 * blocks + 4;
  auto* out = static_cast<uint8_t*>(std::malloc(len));
  if (!out) return nullptr;
  uint8_t* p = out;
  *p++ = 0x78;
  *p++ = 0x01;
  size_t left = raw_len;
  const uint8_t* src = raw;
  for (size_t b = 0; b < blocks; ++b) {
    uint16_t n = (uint16_t)(left < 65535 ? left : 65535);
    *p++ = b + 1 == blocks ? 1 : 0;
    *p++ = uint8_t(n), *p++ = uint8_t(n >> 8);
    *p++ = uint8_t(~n), *p++ = uint8_t(uint16_t(~n) >> 8);
    if (n) std::memcpy(p, src, n);
    p += n;
    src += n;
    left -= n;
  }
  put_be32(p, png_adler32(1, raw, raw_len));
  *out_len = len;
  return out;
}

// Removes what a failed write left, but only a regular file (never a device
// named as the target).
static void discard(FILE* f, const char* path) {
  // Must come before fclose, which ends the descriptor.
  struct stat st;
  bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  std::fclose(f);
  if (regular) unlink(path);
}

int png_write_argb(const char* path, const uint32_t* pixels, int width, int height, int stride, char* why,
                   size_t why_size) {
  // Cleared before any return, because runner_write_screenshot_file passes an uninitialised buffer
  // and tests its first character.
  if (why && why_size) why[0] = 0;
  // Refused before the file is opened, so a bad size leaves an existing file untouched.
  if (!path || !*path || !pixels || width < 1 || height < 1 || stride < width) return -1;
  // Dividing the limit avoids forming a product that could overflow.
  if ((uint64_t)width * 3 + 1 > 0x7FFFFFFFu / (uint64_t)height) return -1;  // IDAT length must fit a chunk
  FILE* f = duravur_open_output_file(path, "wb", why, why_size);
  if (!f) return -1;
  // Each row starts with a filter byte, 0 for unfiltered: 320 pixels take 961 bytes. Alpha is
  // dropped.
  size_t row_len = 1 + (size_t)width * 3;
  size_t raw_len = row_len * (size_t)height;
  auto* raw = static_cast<uint8_t*>(std::malloc(raw_len));
  if (!raw) {
    discard(f, path);
    return -1;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* o = raw + (size_t)y * row_len;
    const uint32_t* src = pixels + (size_t)y * stride;
    *o++ = 0;
    for (int x = 0; x < width; ++x) {
      uint32_t px = src[x];
      *o++ = uint8_t(px >> 16), *o++ = uint8_t(px >> 8), *o++ = uint8_t(px);
    }
  }
  size_t z_len = 0;
  uint8_t* z = png_stored_zlib(raw, raw_len, &z_len);
  std::free(raw);
  if (!z) {
    discard(f, path);
    return -1;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t ihdr[13];
  put_be32(ihdr, (uint32_t)width);
  put_be32(ihdr + 4, (uint32_t)height);
  // Eight bits per channel, colour type 2 (RGB), standard compression and filtering, no interlace.
  ihdr[8] = 8, ihdr[9] = 2, ihdr[10] = 0, ihdr[11] = 0, ihdr[12] = 0;
  bool ok = std::fwrite(kSignature, 1, 8, f) == 8 && png_write_chunk(f, "IHDR", ihdr, 13) == 0 &&
            png_write_chunk(f, "IDAT", z, (uint32_t)z_len) == 0 && png_write_chunk(f, "IEND", nullptr, 0) == 0;
  std::free(z);
  // Flushing brings out buffered write errors while the stream is still open for discard.
  ok = ok && std::fflush(f) == 0 && !std::ferror(f);
  if (!ok) {
    discard(f, path);
    return -1;
  }
  // The stream is gone even when fclose fails, so discard cannot be used here.
  if (std::fclose(f) != 0) {
    unlink(path);
    return -1;
  }
  return 0;
}

int runner_write_screenshot_file(const char* path) {
  const std::string full = runner_user_path(path);
  if (full.empty()) {
    std::fprintf(stderr, "[SCREENSHOT] failed to write %s\n", duravur_shown_text(path).c_str());
    return 0;
  }
  const uint32_t* pixels = runner_menu_open() ? s_present_buf : s_framebuf;
  char why[160];
  // After a refused row s_screen_width is 0, and the writer then returns -1 with no reason given.
  const int ok = png_write_argb(full.c_str(), pixels, s_screen_width, s_screen_height, s_frame_stride, why,
                                sizeof why) == 0;
  if (ok)
    std::fprintf(stderr, "[SCREENSHOT] wrote %s\n", duravur_shown_text(full).c_str());
  else if (why[0])
    std::fprintf(stderr, "[SCREENSHOT] failed to write %s: %s\n", duravur_shown_text(full).c_str(), why);
  else
    std::fprintf(stderr, "[SCREENSHOT] failed to write %s\n", duravur_shown_text(full).c_str());
  return ok;
}
