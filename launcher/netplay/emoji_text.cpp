/*
 * Converts text between plain UTF-8 and a display form in which an emoji sequence becomes one
 * three-byte private-use character. emoji_display finds sequences with scan_element, extends them
 * over joiners and asks sprite_for for a character, which may append a new entry to
 * g_emoji_sprites. emoji_restore turns such a character back into bytes by using its offset as an
 * index into that same list, so entries must keep their positions as long as display-form text is
 * around. The text-field callback runs restore and then display over the whole field after an
 * edit.
 */
#include "launcher/netplay/emoji_text.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "launcher/views/fonts_backdrop.h"

namespace {

// Both ends are inclusive, so a single character is written with lo equal to hi.
struct Range {
  uint32_t lo, hi;
};

// Emoji presentation by default.
constexpr Range kEmojiByThemselves[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F},
    {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}};

// Emoji only when followed by U+FE0F.
constexpr Range kEmojiWithSelector[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199},   {0x21A9, 0x21AA},   {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23ED, 0x23EF}, {0x23F1, 0x23F2},
    {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FC},
    {0x2600, 0x2604},   {0x260E, 0x260E},   {0x2611, 0x2611}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623},   {0x2626, 0x2626},   {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2640, 0x2640},
    {0x2642, 0x2642},   {0x265F, 0x2660},   {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
    {0x267E, 0x267E},   {0x2692, 0x2692},   {0x2694, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A0},
    {0x26A2, 0x26A7},   {0x26B0, 0x26B1},   {0x26C8, 0x26CD}, {0x26CF, 0x26CF}, {0x26D1, 0x26D1}, {0x26D3, 0x26D3},
    {0x26E9, 0x26E9},   {0x26EB, 0x26F1},   {0x26F4, 0x26F4}, {0x26F7, 0x26F9}, {0x2702, 0x2704}, {0x2708, 0x2709},
    {0x270C, 0x270D},   {0x270F, 0x270F},   {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716}, {0x271D, 0x271D},
    {0x2721, 0x2721},   {0x2733, 0x2734},   {0x2744, 0x2744}, {0x2747, 0x2747}, {0x2763, 0x2764}, {0x27A1, 0x27A1},
    {0x2934, 0x2935},   {0x2B05, 0x2B07},   {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
    {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F202, 0x1F202}, {0x1F237, 0x1F237}};

template <size_t N>
bool in(const Range (&set)[N], uint32_t c) {
  for (const Range& r : set)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

// The emoji variation selector, the combining enclosing keycap and the zero-width joiner.
constexpr uint32_t kSelector = 0xFE0F, kKeycap = 0x20E3, kJoiner = 0x200D;
bool skin_tone(uint32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
// Two regional indicators in a row spell a country flag.
bool regional(uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The character at `at`, or U+FFFD past the end (which matches nothing).
uint32_t peek(const char* s, size_t n, size_t at, size_t* len) {
  // Past the end the result is 0xFFFFFFFF with a length of 0, which ends the scanning loops. An
  // invalid byte inside the text gives U+FFFD with a length of 1.
  uint32_t c = 0xFFFD;
  *len = at < n ? utf8_decode(s + at, n - at, &c) : 0;
  return at < n ? c : 0xFFFFFFFF;
}

// An optional skin tone after `at` (not after a skin tone itself).
size_t optional_tone(const char* s, size_t n, size_t at, uint32_t first) {
  size_t len;
  // A tone character lies inside kEmojiByThemselves and so can be an element itself; without the
  // first test, two tones in a row would merge into one element.
  if (!skin_tone(first) && skin_tone(peek(s, n, at, &len))) return at + len;
  return at;
}

// Writes the three-byte UTF-8 form without a terminator, which holds for U+0800 to U+FFFF. U+E041
// becomes EE 81 81.
size_t sprite_utf8(uint32_t cp, char out[3]) {
  out[0] = char(0xE0 | (cp >> 12));
  out[1] = char(0x80 | ((cp >> 6) & 0x3F));
  out[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

// The sprite character for an element's bytes, or 0 when it has none: found
// in the lookup, or made now while the limits allow.
uint32_t sprite_for(const char* bytes, size_t len) {
  // Nothing is recorded while there is no pixel size, so the same sequence can still get a sprite
  // later.
  if (g_emoji_px <= 0) return 0;
  const std::string key(bytes, len);
  const auto it = g_emoji_lookup.find(key);
  if (it != g_emoji_lookup.end()) {
    // A sequence whose rendering failed stays in the list with `rendered` false, so it is answered
    // with 0 here and not rendered again.
    const LauncherEmojiSprite& s = g_emoji_sprites[size_t(it->second)];
    return s.rendered ? kEmojiSpriteBase + uint32_t(it->second) : 0;
  }
  // The limits stop only new entries; sequences already listed are still found above. 1,024
  // sprites end at U+E3FF, inside the private-use area.
  if (g_emoji_sprites.size() >= kEmojiMaxSprites || g_emoji_sprite_bytes > kEmojiMaxSpriteBytes) return 0;
  LauncherEmojiSprite s{};
  s.sequence = key;
  s.codepoint = kEmojiSpriteBase + uint32_t(g_emoji_sprites.size());
  s.atlas_rect = -1;
  if (launcher_emoji_sprite_render(&s, g_emoji_px)) g_emoji_atlas_dirty = true;
  const int index = int(g_emoji_sprites.size());
  // The index is the list size before the push below, so lookup, codepoint and list position
  // agree.
  g_emoji_lookup.emplace(key, index);
  const bool rendered = s.rendered;
  g_emoji_sprites.push_back(std::move(s));
  return rendered ? kEmojiSpriteBase + uint32_t(index) : 0;
}

}  // namespace

// Malformed input (a stray continuation byte, a sequence longer than `available`, a wrong
// following byte) gives U+FFFD and length 1, so a caller moves on by one byte and picks up again.
// E2 9D A4 gives 0x2, then 0x1D and 0x24 shifted in, which is U+2764.
size_t utf8_decode(const char* bytes, size_t available, uint32_t* codepoint) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  *codepoint = 0xFFFD;
  if (available == 0) return 0;
  const unsigned char c = b[0];
  size_t n;
  uint32_t cp;
  if (c < 0x80) {
    *codepoint = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07;
  } else {
    return 1;
  }
  if (available < n) return 1;
  for (size_t i = 1; i < n; ++i) {
    if ((b[i] & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (b[i] & 0x3F);
  }
  *codepoint = cp;
  return n;
}

// Handles one element without joiners; emoji_display chains elements over them.
size_t scan_element(const char* s, size_t n) {
  size_t len;
  const uint32_t c = peek(s, n, 0, &len);
  if (len == 0) return 0;
  size_t at = len, next;
  // Regional indicators pair from the left: three in a row give a pair, then a single one, which
  // is an element too.
  if (regional(c)) {
    if (regional(peek(s, n, at, &next))) return at + next;
    return at;
  }
  // Digits, # and * count only with the keycap mark, otherwise ordinary numbers would turn into
  // sprites. "1" with selector and keycap is 1 + 3 + 3 = 7 bytes.
  if (c == '#' || c == '*' || (c >= '0' && c <= '9')) {
    if (peek(s, n, at, &next) == kSelector) at += next;
    if (peek(s, n, at, &next) == kKeycap) return at + next;
    return 0;
  }
  if (in(kEmojiByThemselves, c)) {
    if (peek(s, n, at, &next) == kSelector) at += next;
    at = optional_tone(s, n, at, c);
    // A tag run counts only when closed by U+E007F.
    size_t tags = at;
    // Tags spell regional flags: U+1F3F4, five tag letters and the closing tag make 4 + 20 + 4 =
    // 28 bytes. An unclosed run is left out of the element, because `at` still points before it.
    uint32_t t = peek(s, n, tags, &next);
    if (t >= 0xE0020 && t <= 0xE007E) {
      while (t >= 0xE0020 && t <= 0xE007E) {
        tags += next;
        t = peek(s, n, tags, &next);
      }
      if (t == 0xE007F) at = tags + next;
    }
    return at;
  }
  if (in(kEmojiWithSelector, c)) {
    // Without the selector these characters stay text, so U+2764 alone returns 0 and U+2764 U+FE0F
    // returns 6.
    if (peek(s, n, at, &next) != kSelector) return 0;
    return optional_tone(s, n, at + next, c);
  }
  return 0;
}

void emoji_display(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!text) return;
  const size_t total = std::strlen(text);
  size_t pos = 0, w = 0;
  // A piece cut at the room left ends before the character the cut falls
  // into, so the output never ends in half a character, and nothing after
  // a cut is written.
  bool cut = false;
  // Relies on w never exceeding size - 1, which keeps the unsigned room from wrapping. With size
  // 6, five letters' room and "abcd" plus a two-byte character, n starts at 5, steps back to 4,
  // and only "abcd" is written.
  const auto copy = [&](const char* p, size_t n) {
    if (cut) return;
    if (n > size - 1 - w) {
      n = size - 1 - w;
      while (n > 0 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) --n;
      cut = true;
    }
    std::memcpy(out + w, p, n);
    w += n;
  };
  while (pos < total && w + 1 < size && !cut) {
    size_t start = pos, len = 0;
    // Steps by whole characters to the next element; utf8_decode returns at least 1 here, so the
    // loop advances.
    while (start < total && (len = scan_element(text + start, total - start)) == 0) {
      uint32_t cp;
      start += utf8_decode(text + start, total - start, &cp);
    }
    if (len == 0) {
      copy(text + pos, total - pos);
      break;
    }
    // Joined sequences grow by the joiner and the element after it.
    for (;;) {
      size_t jl;
      const size_t after = start + len;
      if (peek(text, total, after, &jl) != kJoiner) break;
      const size_t more = scan_element(text + after + jl, total - after - jl);
      // A joiner with no element after it is not taken in and remains ordinary text.
      if (more == 0) break;
      len += jl + more;
    }
    copy(text + pos, start - pos);
    if (cut) break;
    if (const uint32_t sprite = sprite_for(text + start, len)) {
      // A sprite character needs three bytes and the terminator: with size 8 it fits at w = 4 but
      // not at w = 5. It is left out whole, since part of it could not be restored.
      if (w + 3 >= size) {
        out[w] = 0;
        return;
      }
      w += sprite_utf8(sprite, out + w);
    } else {
      // With no sprite the sequence keeps its own bytes.
      copy(text + start, len);
    }
    pos = start + len;
  }
  out[w] = 0;
}

// A null text gives an empty string. Private-use characters beyond the sprite list pass through
// unchanged.
void emoji_restore(const char* text, char* out) {
  constexpr size_t kRoom = 1023;
  size_t w = 0, pos = 0;
  const size_t total = text ? std::strlen(text) : 0;
  while (pos < total) {
    const auto c = static_cast<unsigned char>(text[pos]);
    const size_t left = total - pos;
    size_t n = 1;
    // The length comes from the lead byte alone, and the check on `left` keeps a truncated
    // sequence from reading past the end.
    if ((c & 0xE0) == 0xC0 && left >= 2)
      n = 2;
    else if ((c & 0xF0) == 0xE0 && left >= 3)
      n = 3;
    else if ((c & 0xF8) == 0xF0 && left >= 4)
      n = 4;
    const char* piece = text + pos;
    size_t piece_len = n;
    if (n == 3) {
      const uint32_t cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(text[pos + 1] & 0x3F) << 6) |
                          uint32_t(text[pos + 2] & 0x3F);
      if (cp >= kEmojiSpriteBase && cp - kEmojiSpriteBase < g_emoji_sprites.size()) {
        const std::string& seq = g_emoji_sprites[cp - kEmojiSpriteBase].sequence;
        piece = seq.data();
        piece_len = seq.size();
      }
    }
    // A sprite can grow from 3 bytes to its whole sequence, so the result may outgrow the input;
    // output stops before the first piece that does not fit in full.
    if (w + piece_len > kRoom) break;
    std::memcpy(out + w, piece, piece_len);
    w += piece_len;
    pos += n;
  }
  out[w] = 0;
}

int emoji_input_callback(ImGuiInputTextCallbackData* d) {
  if (!d || d->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  char plain[1024], shown[1024];
  // Going back to plain first lets new input join a sprite already there, such as a skin tone
  // typed after a hand.
  emoji_restore(d->Buf, plain);
  emoji_display(plain, shown, sizeof shown);
  const size_t shown_len = std::strlen(shown);
  // Leaves the field alone when it is already in display form or the result would not fit its
  // buffer.
  if (std::strcmp(shown, d->Buf) == 0 || shown_len >= size_t(d->BufSize)) return 0;
  // The new cursor is the display length of the text before it. After "a" and a four-byte emoji
  // that has a sprite, the cursor goes from 5 to 4.
  const int k = std::min(std::clamp(d->CursorPos, 0, d->BufTextLen), 1023);
  char head[1024], head_plain[1024], head_shown[1024];
  std::memcpy(head, d->Buf, size_t(k));
  head[k] = 0;
  emoji_restore(head, head_plain);
  emoji_display(head_plain, head_shown, sizeof head_shown);
  const int cursor = int(std::strlen(head_shown));
  d->DeleteChars(0, d->BufTextLen);
  d->InsertChars(0, shown);
  d->BufDirty = true;
  // Set last, because deleting and inserting move the cursor themselves.
  d->CursorPos = d->SelectionStart = d->SelectionEnd = cursor;
  return 0;
}
