// HD verification: the CPU reference of the fragment program, the comparison
// of a read-back target with the enlarged reference picture
// (DURAVUR_HD_VERIFY_AT) and the PNG capture of the read-back
// (DURAVUR_HD_CAPTURE).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/hd_renderer.h"
#include "runner/outputs.h"
#include "runner/screenshot.h"
#include "runtime/host_file.h"

namespace {

// Number of spans in [first, first + count) whose x <= x.
uint32_t upper_bound(const HdFrameView* f, uint32_t first, uint32_t count, uint32_t x) {
  // Binary search, so the spans of a range must be sorted by ascending x. Entries below lo start
  // at or left of x and those from hi on start right of it. The nearest span at or left of x is
  // therefore first + result - 1, and a result of 0 means there is none.
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (f->span_pool[first + mid].x <= x)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Colour index | priority << 8 | 1 << 9 of an opaque pixel of span s at x, else 0.
uint32_t sample(const HdFrameView* f, const HdSpan& s, uint32_t x, bool sprite) {
  if (x < s.x) return 0;
  const uint32_t k = x - s.x;
  if (k >= hd_span_length(s)) return 0;
  if (sprite && !((hd_span_mask(s) >> k) & 1)) return 0;
  // Pattern pixel 0 sits in the top four bits of the key. With sub 2 and k 3, q is 5 and the shift
  // is 8; flipped, q becomes 2 and the shift 20.
  uint32_t q = hd_span_sub(s) + k;
  if (hd_span_hflip(s)) q ^= 7;
  // The flip changes only the low three bits, so a q of 8 or more is still caught here and the
  // shift below cannot go negative.
  if (q > 7) return 0;
  const uint32_t key = f->pattern_keys[s.slot & (kHdPatternSlots - 1)];
  const uint32_t colour = (key >> (28 - 4 * q)) & 15;
  if (!colour) return 0;
  // Bit 9 keeps an opaque pixel nonzero even if the masked index is 0 and bit 8 is clear; callers
  // read 0 as transparent.
  return ((hd_span_palette_base(s) + colour) & 0xFF) | (s.attr & 0x100) | 0x200;
}

// A row's span range clamped to the pool.
void range_of(const HdFrameView* f, const uint32_t* r, int k, uint32_t* first, uint32_t* count) {
  // first is clamped before count, so total - *first cannot wrap. k selects the pair: 0 and 1 for
  // the planes, 2 for sprites.
  const uint32_t total = f->span_total < kHdSpanPool ? f->span_total : kHdSpanPool;
  *first = r[kHdRowAFirst + 2 * k] < total ? r[kHdRowAFirst + 2 * k] : total;
  const uint32_t c = r[kHdRowACount + 2 * k];
  *count = c < total - *first ? c : total - *first;
}

bool parse_decimal(const char* text, unsigned long long* out) {
  // strtoull would accept leading spaces and a sign, even wrapping "-1" to a huge value, so the
  // first character must be a digit.
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // errno catches overflow and *end catches trailing text; *out is left untouched on failure.
  if (errno || *end) return false;
  *out = v;
  return true;
}

}  // namespace

uint32_t hd_reference_index(const HdFrameView* f, int x, int y, uint32_t* palette_slot) {
  const uint32_t* r = f->row_table[uint32_t(y) % kHdMaxRows].w;
  *palette_slot = r[kHdRowPalette] & (kHdPaletteSlots - 1);
  const uint32_t ux = uint32_t(x);
  uint32_t c = r[kHdRowFill] & 0xFF;
  const uint32_t left = r[kHdRowLeft];
  // The first test keeps the unsigned subtraction from wrapping. Pixels outside the drawn columns
  // take the fill index and skip all later steps.
  if (ux < left || ux - left >= r[kHdRowDrawn]) return c;
  c = r[kHdRowBackdrop] & 0xFF;
  if (!r[kHdRowDisplay]) return c;

  uint32_t first, count;
  uint32_t s = 0;
  range_of(f, r, 2, &first, &count);
  // Walks back from the nearest sprite span until one is opaque at ux, so the later of two
  // overlapping spans wins. Spans starting more than 7 pixels to the left cannot reach ux, which
  // bounds the walk.
  for (uint32_t n = upper_bound(f, first, count, ux); n > 0;) {
    --n;
    const HdSpan& sp = f->span_pool[first + n];
    if (ux - sp.x > 7) break;
    s = sample(f, sp, ux, true);
    if (s) break;
  }
  uint32_t a = 0, b = 0;
  // Planes test only the nearest span: a transparent pixel there does not fall back to an earlier
  // one.
  range_of(f, r, 0, &first, &count);
  if (uint32_t n = upper_bound(f, first, count, ux)) a = sample(f, f->span_pool[first + n - 1], ux, false);
  range_of(f, r, 1, &first, &count);
  if (uint32_t n = upper_bound(f, first, count, ux)) b = sample(f, f->span_pool[first + n - 1], ux, false);

  // High-priority sprite, plane A and plane B come first, then the same order at low priority,
  // then the backdrop, which counts as low.
  bool high = true;
  if (s & 0x100)
    c = s & 0xFF;
  else if (a & 0x100)
    c = a & 0xFF;
  else if (b & 0x100)
    c = b & 0xFF;
  else {
    high = false;
    if (s)
      c = s & 0xFF;
    else if (a)
      c = a & 0xFF;
    else if (b)
      c = b & 0xFF;
  }
  if (r[kHdRowShadow] && c < 64) {
    // Low-priority pixels start out shadowed. Index 5 becomes 69 when shadowed and 133 when
    // highlighted.
    bool shadowed = !high, highlighted = false;
    // One operator word covers eight pixels: low byte shadow, next byte highlight.
    const uint32_t at = r[kHdRowOpFirst] + ux / 8;
    const uint32_t ow = at < uint32_t(kHdMaxRows * kHdOpWordsPerRow) ? f->operators[at] : 0;
    if ((ow >> (ux & 7)) & 1) shadowed = true;
    // Highlight runs after shadow and cancels it, so a low-priority pixel with this bit set
    // returns to its normal index.
    if ((ow >> (8 + (ux & 7))) & 1) {
      if (shadowed)
        shadowed = false;
      else
        highlighted = true;
    }
    if (highlighted)
      c += 128;
    else if (shadowed)
      c += 64;
  }
  // Runs last and drops any earlier shadow or highlight offset: 133 becomes 5 + 64 = 69.
  if (r[kHdRowPlaneBDiag] && c < 193 && ((ux - r[kHdRowPlaneBOrigin]) & r[kHdRowPlaneMask]) == 0) c = (c & 63) + 64;
  return c;
}

uint32_t hd_reference_argb(const HdFrameView* f, int x, int y, const uint32_t* colour_table) {
  uint32_t slot = 0;
  const uint32_t c = hd_reference_index(f, x, y, &slot);
  const uint32_t argb = f->palettes[slot][c & 0xFF];
  return hd_colour_table_applies(colour_table) ? hd_colour_table_map(colour_table, argb) : argb;
}

uint64_t hd_verify_compare(const HdFrameView* f, const uint32_t* colour_table, const uint32_t* pixels, int output_w,
                           int output_h, int stride, uint32_t* first_x, uint32_t* first_y, uint32_t* expected,
                           uint32_t* actual) {
  *first_x = *first_y = *expected = *actual = 0;
  const int w = int(f->frame_width), h = int(f->frame_height);
  if (w < 1 || w > kHdMaxWidth || h < 1 || h > kHdMaxRows || output_w < 1 || output_h < 1) return 0;
  // The reference picture once per native pixel.
  uint32_t* ref = static_cast<uint32_t*>(std::malloc(size_t(w) * size_t(h) * 4));
  // All ones marks a failed allocation, which the caller tells apart from a mismatch count.
  if (!ref) return ~uint64_t(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ref[size_t(y) * w + x] = hd_reference_argb(f, x, y, colour_table);
  uint64_t mismatches = 0;
  for (int Y = 0; Y < output_h; ++Y) {
    // Nearest-neighbour mapping that also handles uneven scales: with 224 rows shown as 672,
    // output row 5 reads native row 1. The 64-bit product avoids overflow.
    const uint32_t* ref_row = ref + size_t(int64_t(Y) * h / output_h) * w;
    const uint32_t* row = pixels + size_t(Y) * size_t(stride);
    for (int X = 0; X < output_w; ++X) {
      const uint32_t want = ref_row[int64_t(X) * w / output_w];
      if (row[X] == want) continue;
      if (mismatches++ == 0) {
        *first_x = uint32_t(X);
        *first_y = uint32_t(Y);
        *expected = want;
        *actual = row[X];
      }
    }
  }
  std::free(ref);
  return mismatches;
}

void hd_verify_after_render(SDL_Renderer* renderer, SDL_Texture* target, const HdFrameView* f,
                            const uint32_t* colour_table, uint64_t render_count, int output_w, int output_h) {
  unsigned long long at = 0;
  // An unset or malformed variable ends here, so ordinary renders pay for no readback.
  if (!parse_decimal(std::getenv("DURAVUR_HD_VERIFY_AT"), &at) || at != render_count) return;
  if (!f || !f->valid || f->frame_height > uint32_t(kHdMaxRows) || f->frame_width < 1 ||
      f->frame_width > uint32_t(kHdMaxWidth) || output_w < 1 || output_h < 1)
    return;
  // The null rectangle below reads the whole target, so output_w and output_h must be its true
  // size.
  const size_t count = size_t(output_w) * size_t(output_h);
  uint32_t* pixels = static_cast<uint32_t*>(std::malloc(count * 4));
  bool ok = pixels != nullptr;
  if (ok) {
    SDL_Texture* saved = SDL_GetRenderTarget(renderer);
    ok = SDL_SetRenderTarget(renderer, target) == 0 &&
         SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, output_w * 4) == 0;
    // Restored even when the readback failed, so later drawing goes to the caller's target.
    SDL_SetRenderTarget(renderer, saved);
  }
  uint32_t fx = 0, fy = 0, want = 0, got = 0;
  const uint64_t mismatches =
      ok ? hd_verify_compare(f, colour_table, pixels, output_w, output_h, output_w, &fx, &fy, &want, &got) : 0;
  if (!ok || mismatches == ~uint64_t(0)) {
    std::fputs("[HD_VERIFY] failed to obtain qualification readback\n", stderr);
    std::free(pixels);
    return;
  }
  std::fprintf(stderr,
               "[HD_VERIFY] frame=%llu serial=%llu output=%ux%u pixels=%llu mismatches=%llu first=%u,%u "
               "expected=%08x actual=%08x\n",
               (unsigned long long)render_count, (unsigned long long)f->frame_serial, unsigned(output_w),
               unsigned(output_h), (unsigned long long)count, (unsigned long long)mismatches, fx, fy, want, got);
  const char* capture = std::getenv("DURAVUR_HD_CAPTURE");
  // The capture is written whether or not pixels mismatched.
  if (capture && *capture && png_write_argb(capture, pixels, output_w, output_h, output_w) != 0) {
    std::fprintf(stderr, "[HD_VERIFY] cannot write capture %s\n", duravur_shown_text(capture).c_str());
    runner_output_failed("HD capture", capture);
  }
  std::free(pixels);
}
