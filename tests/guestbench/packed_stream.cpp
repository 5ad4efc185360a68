// Host encoder and reference decoder of the cartridge's packed-stream format.
#include "guestbench/packed_stream.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The widest distance field has 13 bits and stores distance - 3, so the limit is 8191 + 3.
constexpr size_t kMaxDistance = 8194;
// The long form's length byte stores length - 5, so a copy covers at most 255 + 5 bytes.
constexpr size_t kMaxCopy = 260;

struct Choice {
  size_t length = 0;  // output bytes covered
  std::vector<uint8_t> bytes;
};

// The longest copy from any distance, in the form that can carry it.
Choice best_copy(const std::vector<uint8_t>& d, size_t i) {
  Choice best;
  const size_t far = std::min(i, kMaxDistance);
  // Code 0 means distance 3, so nothing nearer can be expressed. Capping at i keeps copies inside
  // the output; with i below 3 the loop does not run and the choice stays empty.
  for (size_t dist = 3; dist <= far; dist++) {
    size_t m = 0;
    while (i + m < d.size() && m < kMaxCopy && d[i + m] == d[i + m - dist]) m++;  // overlap repeats, as the decoder does
    size_t n = 0;
    // A match that no form can carry counts as 0: four equal bytes at distance 2000 are dropped,
    // since only the long form reaches that far and it starts at 5.
    if (m >= 5) n = m;
    else if (m == 4 && dist <= 1026) n = 4;
    else if (m == 3 && dist <= 66) n = 3;
    // Ties keep the nearer distance, which never needs a longer form.
    if (n <= best.length) continue;
    const size_t code = dist - 3;
    best.length = n;
    if (n == 3 && dist <= 66) {
      best.bytes = {uint8_t(0x80 | code)};
    } else if (n <= 11 && dist <= 1026) {
      // Length 6 at distance 300: code is 297 = $129, giving $C9 $29; the decoder reads back 2 + 4
      // and $129 + 3.
      best.bytes = {uint8_t(0xC0 | ((n - 4) << 2) | (code >> 8)), uint8_t(code & 0xFF)};
    } else {
      best.bytes = {uint8_t(0xE0 | (code >> 8)), uint8_t(code & 0xFF), uint8_t(n - 5)};
    }
  }
  return best;
}

// Delta runs and repeats from the bytes just written.
Choice best_run(const std::vector<uint8_t>& d, size_t i) {
  Choice best;
  auto take = [&](size_t length, uint8_t cmd) {
    if (length > best.length) best = {length, {cmd}};
  };
  if (i >= 2) {
    // Steps wrap modulo 256, as in the decoder. After 10, 12 the bytes 14, 16, 18 make n = 3 and
    // the command $40.
    const uint8_t step = uint8_t(d[i - 1] - d[i - 2]);
    size_t n = 0;
    uint8_t v = d[i - 1];
    while (n < 18 && i + n < d.size() && d[i + n] == uint8_t(v + step)) v = d[i + n++];
    if (n >= 3) take(n, uint8_t(0x40 | (n - 3)));
    n = 0;
    while (n < 18 && i + n < d.size() && d[i + n] == d[i - 1]) n++;
    if (n >= 3) take(n, uint8_t(0x60 | (n - 3)));
    // Counts whole pairs only; the bound on i + 2 * w + 1 keeps an odd last byte out.
    size_t w = 0;
    while (w < 17 && i + 2 * w + 1 < d.size() && d[i + 2 * w] == d[i - 2] && d[i + 2 * w + 1] == d[i - 1]) w++;
    if (w >= 2) take(2 * w, uint8_t(0x70 | (w - 2)));
  }
  if (i >= 4) {
    // Words are high byte first at any alignment. After 00 FE 01 00 the step is 2, so 01 02 01 04
    // gives w = 2 and the command $50.
    const uint16_t w1 = uint16_t(d[i - 4] << 8 | d[i - 3]);
    uint16_t v = uint16_t(d[i - 2] << 8 | d[i - 1]);
    const uint16_t step = uint16_t(v - w1);
    size_t w = 0;
    while (w < 17 && i + 2 * w + 1 < d.size()) {
      const uint16_t next = uint16_t(v + step);
      if (d[i + 2 * w] != (next >> 8) || d[i + 2 * w + 1] != (next & 0xFF)) break;
      v = next;
      w++;
    }
    if (w >= 2) take(2 * w, uint8_t(0x50 | (w - 2)));
  }
  return best;
}

}  // namespace

std::vector<uint8_t> packed_encode(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> literal;
  // A literal command counts in six bits and a count of 0 would end the stream, so 130 pending
  // bytes go out as 63, 63 and 4, and an empty list writes nothing.
  auto flush = [&] {
    for (size_t at = 0; at < literal.size(); at += 63) {
      const size_t n = std::min<size_t>(63, literal.size() - at);
      out.push_back(uint8_t(n));
      out.insert(out.end(), literal.begin() + long(at), literal.begin() + long(at + n));
    }
    literal.clear();
  };
  size_t i = 0;
  while (i < data.size()) {
    Choice c = best_copy(data, i);
    Choice r = best_run(data, i);
    // On equal length the run wins, because it takes one byte and a copy up to three.
    if (r.length >= c.length) c = r;
    if (c.length == 0) {
      literal.push_back(data[i++]);
      continue;
    }
    // Pending literals come earlier in the output than this command and are also bytes it may
    // refer to, so they must be written first.
    flush();
    out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    i += c.length;
  }
  flush();
  out.push_back(0x00);
  return out;
}

PackedDecoded packed_reference_decode(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& before) {
  // The preceding bytes sit in front of the output in one buffer, so back() reaches them without a
  // special case; they are cut off again at the return.
  std::vector<uint8_t> mem = before;
  const size_t base = before.size();
  size_t p = 0;
  auto next = [&]() -> uint8_t {
    if (p >= stream.size()) throw std::out_of_range("packed stream without its end byte");
    return stream[p++];
  };
  auto back = [&](size_t k) -> uint8_t {
    if (k > mem.size()) throw std::out_of_range("packed stream refers below the bytes given");
    return mem[mem.size() - k];
  };
  for (;;) {
    const uint8_t c = next();
    if ((c & 0xC0) == 0x00) {
      const size_t n = c & 0x3F;
      if (n == 0) break;
      for (size_t k = 0; k < n; k++) mem.push_back(next());
    } else if ((c & 0xC0) == 0x40) {
      const size_t n = c & 0x0F;
      switch ((c >> 4) & 3) {
        case 0: {
          const uint8_t step = uint8_t(back(1) - back(2));
          for (size_t k = 0; k < n + 3; k++) mem.push_back(uint8_t(back(1) + step));
          break;
        }
        case 1: {
          // Both words are read before the loop, since each push shifts what back() refers to.
          const uint16_t w1 = uint16_t(back(4) << 8 | back(3));
          uint16_t v = uint16_t(back(2) << 8 | back(1));
          const uint16_t step = uint16_t(v - w1);
          for (size_t k = 0; k < n + 2; k++) {
            v = uint16_t(v + step);
            mem.push_back(uint8_t(v >> 8));
            mem.push_back(uint8_t(v));
          }
          break;
        }
        case 2: {
          const uint8_t b = back(1);
          for (size_t k = 0; k < n + 3; k++) mem.push_back(b);
          break;
        }
        default: {
          const uint8_t hi = back(2), lo = back(1);
          for (size_t k = 0; k < n + 2; k++) {
            mem.push_back(hi);
            mem.push_back(lo);
          }
        }
      }
    } else {
      size_t dist, count;
      if ((c & 0x40) == 0) {
        dist = (c & 0x3F) + 3u;
        count = 3;
      } else if ((c & 0x20) == 0) {
        dist = size_t((c & 3) << 8 | next()) + 3;
        count = ((c >> 2) & 7) + 4u;
      } else {
        // The distance byte precedes the length byte in the stream; separate statements fix that
        // reading order.
        dist = size_t((c & 0x1F) << 8 | next()) + 3;
        count = size_t(next()) + 5;
      }
      // The buffer grows with each byte, so a fixed distance moves the source along. Distance 3
      // and count 5 after A B C yield A B C A B.
      for (size_t k = 0; k < count; k++) mem.push_back(back(dist));
    }
  }
  return {std::vector<uint8_t>(mem.begin() + long(base), mem.end()), p};
}
