// The front end's SOUND option with a third value (Both), the set-up choice
// narrowed to four values with its native draw, and the "BOTH" label painted
// into the SOUND label's sprite tiles after every frame while Both is chosen
// (the unpatched tiles come back when the page is left).
#include <algorithm>
#include <cstring>

#include "game/qd2_game.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "runtime/vdp.h"

namespace {

// Handles guest menu code at a few program addresses and repaints sprite tiles in video memory
// after a frame. qd2_menu_site picks a handler by guest address; the handlers read their input
// from the 68000 registers and return 1 when they did the work. The two option handlers change
// object words in work RAM and leave their result in D0 and the flags. Both lives only in s_mode,
// because the guest's own sound value stays 0 or 1. qd2_frame_post reads that mode, saves the
// label's tiles, paints over them, and puts them back when the page or mode changes.
constexpr uint32_t kSetupDrawTable = 0x021F40;  // five longs, one per row
constexpr uint32_t kDisplayTable = 0xFF53A6;    // six bytes per entry
constexpr uint32_t kPieceBase = 0xFF53A0;
constexpr uint32_t kSpriteCursor = 0xFF48BA;
constexpr uint32_t kEmitPiece = 0x001CE0;

// Bounds the sprite columns handled at once; each column is 8 pixels wide and two tiles high, so
// the strip is 16 rows by 128 pixels.
constexpr int kMaxPieces = 16;
constexpr int kStripRows = 16;
constexpr int kStripCols = 8 * kMaxPieces;

// B, O, T, H: 8 x 16, bit 7 the leftmost pixel.
constexpr uint8_t s_both_glyphs[4][16] = {
    {0x00, 0x7C, 0x7E, 0x66, 0x66, 0x66, 0x7E, 0x7E, 0x66, 0x66, 0x66, 0x66, 0x7E, 0x7C, 0x00, 0x00},
    {0x00, 0x3C, 0x7E, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x7E, 0x3C, 0x00, 0x00},
    {0x00, 0x7E, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00, 0x00},
    {0x00, 0x66, 0x66, 0x66, 0x66, 0x66, 0x7E, 0x7E, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00, 0x00},
};

// Column count and first tile of the label whose tiles are held; a change in either makes
// qd2_frame_post save again.
uint32_t s_sig;
uint32_t s_saved_top[kMaxPieces];
uint8_t s_saved_tiles[kMaxPieces][64];
uint8_t shape[kStripRows][kStripCols];
uint8_t px[kStripRows][kStripCols];

// Object fields in work RAM (guest byte order).
uint16_t field(uint32_t object, uint32_t offset) { return qd2_ram16(object + offset); }
void set_field(uint32_t object, uint32_t offset, uint16_t v) { qd2_ram_write16(object + offset, v); }

void set_word_low(uint32_t& reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }

// SR after the routine's own result: N, V and C clear, Z as given.
void flags_zero_result(bool z) {
  g_cpu.SR = uint16_t(g_cpu.SR & ~(SR_N | SR_V | SR_C | SR_Z));
  if (z) g_cpu.SR |= SR_Z;
}

// The guest word at 12 is only ever given 0 or 1, so Both is passed as mode 2 with value 1, and
// s_mode alone tells it from mode 1.
void sound_select(uint32_t object, int mode, uint16_t value) {
  s_mode = mode;
  s_racesound = mode;
  set_field(object, 12, value);
  set_field(object, 2, uint16_t(field(object, 2) + 1));
  set_field(object, 24, 2);
}

int sound_option_site() {
  const uint32_t object = g_cpu.A[4] & 0xFFFFFF;
  if (object < 0xFF0000) return 0;
  uint16_t v = field(object, 12);
  // With 2 applied, a guest value of 0 is raised to 1 first, and v follows so that the buttons
  // below act on the corrected value.
  if (s_applied == 2 && v == 0) {
    set_field(object, 12, 1);
    set_field(object, 2, uint16_t(field(object, 2) + 1));
    set_field(object, 24, 2);
    v = 1;
  }
  const uint8_t b = uint8_t(g_cpu.D[0]);
  if (b != 0) {
    set_field(object, 20, b);
    if (b & 0x01) {  // Up wins over Down
      // Mode 2 is tested before v because v is 1 there too: Up goes from 2 to 1 to 0 and stops,
      // and Down goes from 0 to 1 to 2 and stops.
      if (s_mode == 2)
        sound_select(object, 1, 1);
      else if (v == 1)
        sound_select(object, 0, 0);
    } else if (b & 0x02) {
      if (v == 0)
        sound_select(object, 1, 1);
      else if (v == 1 && s_mode != 2)
        sound_select(object, 2, 1);
    } else if (b & 0x70) {
      set_field(object, 2, 3);
    }
  }
  g_cpu.D[0] = 0;
  flags_zero_result(true);
  return 1;
}

int setup_choice_site() {
  const uint32_t object = g_cpu.A[4] & 0xFFFFFF;
  if (object != gram::setup_obj_p1 && object != gram::setup_obj_p2) return 0;
  const uint8_t b = uint8_t(g_cpu.D[0]);
  // Widens the byte to a word; the result is at most 0x00FF, so N is clear even for button 0x80.
  set_word_low(g_cpu.D[0], b);
  flags_zero_result(false);
  if (b == 0) {
    g_cpu.SR |= SR_Z;
    return 1;
  }
  set_field(object, 28, b);
  const uint16_t stored = field(object, 4);
  // A stored value above 3 counts as 3: from 5, Up gives 2 and Down gives 0. In range, both
  // directions wrap, so Up from 0 gives 3 and Down from 3 gives 0.
  const uint16_t v = stored > 3 ? 3 : stored;
  uint16_t next;
  if (b & 0x01) {
    next = stored == 0 ? 3 : uint16_t(v - 1);
  } else if (b & 0x02) {
    next = stored < 3 ? uint16_t(v + 1) : 0;
  } else if (b & 0x80) {
    if (stored == 0) {
      set_field(object, 2, qd2_ram16(gram::two_player_flag) != 0 ? 2 : 3);
    } else {
      set_field(object, 36, v);
      set_field(object, 2, 5);
    }
    set_word_low(g_cpu.D[0], 0);
    flags_zero_result(true);
    return 1;
  } else {
    // Other buttons go back to the caller with word 28 and the widened D0 already written, but
    // with the choice unchanged.
    return 0;
  }
  set_field(object, 2, uint16_t(field(object, 2) + 1));
  set_field(object, 38, 2);
  set_field(object, 4, next);
  set_word_low(g_cpu.D[0], 0);
  flags_zero_result(true);
  return 1;
}

int setup_draw_site() {
  const uint32_t a1 = g_cpu.A[1] & 0xFFFFFF;
  if ((g_cpu.A[4] & 0xFFFFFF) != gram::front_end_page || (a1 != gram::setup_obj_p1 && a1 != gram::setup_obj_p2)) return 0;
  const uint16_t k = field(a1, 0);
  if (k > 4) return 0;
  // The row number picks both the value word and the table record: row 0 reads the word at 4, row
  // 4 the word at 12.
  const uint16_t value = field(a1, 4 + 2u * k);
  const uint32_t p = m68k_read32(kSetupDrawTable + 4u * k) & 0xFFFFFF;
  const uint16_t label = uint16_t(m68k_read16(p));
  uint16_t entry = uint16_t(m68k_read16(p + 2) + value);
  const uint16_t x_base = uint16_t(m68k_read16(p + 4) + g_cpu.D[6]);
  const uint16_t y_base = uint16_t(m68k_read16(p + 6) + g_cpu.D[7]);
  const uint16_t attribute_base = uint16_t(g_cpu.D[5] + 0x2000);
  // Holds row 0 to display entry 4 at most, whatever the stored value adds; its label is also cut
  // to eight pieces.
  if (k == 0 && entry > 4) entry = 4;
  carousel_emit(label, attribute_base, x_base, y_base, k == 0 ? 8 : 0);
  carousel_emit(entry, attribute_base, x_base, y_base, 0);
  g_cpu.A[2] = kSpriteCursor;
  return 1;
}

// ---- the BOTH label

struct Piece {
  int x;
  uint32_t tile;
};

uint32_t vram_word(const uint8_t* vram, uint32_t a) {
  return uint32_t(vram[a & 0xFFFF] << 8) | vram[(a + 1) & 0xFFFF];
}

void copy_tile_out(const uint8_t* vram, uint32_t tile, uint8_t* out) {
  // Eleven bits of tile number times 32 bytes end exactly at 64 KB, so the copy stays inside video
  // memory.
  const uint32_t base = (tile & 0x7FF) * 32;
  std::memcpy(out, vram + base, 32);
}

void copy_tile_in(uint8_t* vram, uint32_t tile, const uint8_t* in) {
  const uint32_t base = (tile & 0x7FF) * 32;
  std::memcpy(vram + base, in, 32);
}

void restore_label(uint8_t* vram) {
  for (int i = 0; i < s_saved_n; ++i) {
    copy_tile_in(vram, s_saved_top[i], s_saved_tiles[i]);
    copy_tile_in(vram, (s_saved_top[i] + 1) & 0x7FF, s_saved_tiles[i] + 32);
  }
  s_saved_n = 0;
}

void paint_label(uint8_t* vram, const Piece* pieces, int count) {
  const int cols = 8 * count;
  for (int r = 0; r < kStripRows; ++r) std::memset(shape[r], 0, size_t(cols));
  const int x_left = pieces[0].x;
  for (int g = 0; g < 4; ++g) {
    for (int r = 0; r < kStripRows; ++r) {
      for (int bit = 0; bit < 8; ++bit) {
        if (!(s_both_glyphs[g][r] & (0x80 >> bit))) continue;
        // The word starts at screen column 144: with the first piece at 136, B begins at strip
        // column 8. Pixels that fall outside the strip are dropped.
        const int c = 144 - x_left + 8 * g + bit;
        if (c >= 0 && c < cols) shape[r][c] = 1;
      }
    }
  }
  for (int r = 0; r < kStripRows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (shape[r][c]) {
        px[r][c] = r < 8 ? 3 : 2;
        continue;
      }
      // Pixels beside or diagonal to the shape get colour 1 as an outline; the rest get 0, which
      // is transparent in a sprite.
      uint8_t edge = 0;
      for (int dr = -1; dr <= 1 && !edge; ++dr)
        for (int dc = -1; dc <= 1 && !edge; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if ((dr || dc) && rr >= 0 && rr < kStripRows && cc >= 0 && cc < cols && shape[rr][cc]) edge = 1;
        }
      px[r][c] = edge;
    }
  }
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < kStripRows; ++r) {
      const uint32_t tile = r < 8 ? pieces[i].tile : (pieces[i].tile + 1) & 0x7FF;
      const uint32_t a = tile * 32 + uint32_t(r & 7) * 4;
      for (int b = 0; b < 4; ++b) {
        const int c = 8 * i + 2 * b;
        vram[a + b] = uint8_t((px[r][c] << 4) | px[r][c + 1]);
      }
    }
  }
}

// Runs the guest's piece emitter through the dispatcher. Without a translated
// emitter, while the interpreter floor is already running the caller, the
// dispatcher would not start a second floor run and the piece would be lost:
// the emitter then runs on the interpreter directly, up to its return.
void run_emit_piece() {
  if (!vantor_lookup(kEmitPiece) && s_in_floor) {
    vantor_run_ram_code(kEmitPiece);
    return;
  }
  vantor_call_addr(kEmitPiece);
}

}  // namespace

int s_saved_n;

int qd2_menu_site(uint32_t pc) {
  switch (pc) {
    case 0x01ED3A:  // the title-menu object starts on music for Both as well as for music
      qd2_force_sound_mode(s_mode == 1 || s_mode == 2 ? 1 : 0);
      return 0;
    case 0x01ED40:
      qd2_restore_sound_mode();
      return 0;
    case 0x01F0D4:
      return sound_option_site();
    case 0x021A62:
      return setup_choice_site();
    case 0x021F54:
      return setup_draw_site();
    default:
      return 0;
  }
}

void carousel_emit(uint16_t a, uint16_t attr, uint16_t x, uint16_t y, uint16_t limit) {
  // The count and the offset sit 2 and 4 bytes past this address, so one record spans bytes 2 to 7
  // and the next begins six bytes on.
  const uint32_t entry = kDisplayTable + 6u * a;
  const uint16_t count = uint16_t(m68k_read16((entry + 2) & 0xFFFFFF));
  const uint32_t offset = m68k_read32((entry + 4) & 0xFFFFFF);
  // A limit of 0 means no limit; with limit 8, an entry of 10 pieces draws 8 and an entry of 5
  // draws 5.
  const uint32_t n = (limit > 0 && limit < count) ? limit : count;
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t piece = (kPieceBase + offset + 8 * j) & 0xFFFFFF;
    const uint16_t w0 = uint16_t(m68k_read16(piece));
    const uint16_t w1 = uint16_t(m68k_read16((piece + 2) & 0xFFFFFF));
    const uint16_t w2 = uint16_t(m68k_read16((piece + 4) & 0xFFFFFF));
    const uint16_t w3 = uint16_t(m68k_read16((piece + 6) & 0xFFFFFF));
    set_word_low(g_cpu.D[1], uint16_t(w0 + y));
    set_word_low(g_cpu.D[2], uint16_t(w1 & 0xFF00));
    set_word_low(g_cpu.D[3], uint16_t(w2 + attr));
    set_word_low(g_cpu.D[4], uint16_t(w3 + x));
    // Loaded anew for each piece, because the emitter is guest code working on the same registers.
    g_cpu.A[2] = kSpriteCursor;
    run_emit_piece();
  }
}

void qd2_frame_post() {
  uint8_t* vram = g_machine.vdp.vram;
  if (qd2_ram16(gram::front_end_page) != 4 || s_mode != 2) {
    if (s_saved_n > 0) restore_label(vram);
    return;
  }
  Piece pieces[kMaxPieces];
  int count = 0;
  bool marker = false;
  const uint32_t sat = uint32_t(g_machine.vdp.reg[5]) * 512;
  for (uint32_t i = 0; i < 80; ++i) {
    const uint32_t a = sat + 8 * i;
    if (a + 8 > sizeof g_machine.vdp.vram) break;
    const uint32_t y = vram_word(vram, a) & 0x3FF;
    const uint32_t size = vram[a + 2];
    const uint32_t attributes = vram_word(vram, a + 4);
    const uint32_t tile = attributes & 0x7FF;
    const uint32_t x = vram_word(vram, a + 6) & 0x1FF;
    if (y == 212 && x == 304) {
      if (tile == 439) marker = true;
      continue;
    }
    if (y == 260 && ((attributes >> 13) & 3) == 3) {
      const uint32_t width = ((size >> 2) & 3) + 1;
      uint32_t h = (size & 3) + 1;
      // Columns are at least two tiles apart: a sprite of size 0x0D, 4 wide and 2 high, at tile
      // 100 gives columns 100, 102, 104 and 106.
      if (h == 1) h = 2;
      for (uint32_t c = 0; c < width && count < kMaxPieces; ++c)
        pieces[count++] = Piece{int(x) - 128 + 8 * int(c), (tile + c * h) & 0x7FF};
    }
  }
  if (!marker || count < 4) return;
  // The strip runs left to right, while the sprite table may be in another order.
  std::stable_sort(pieces, pieces + count, [](const Piece& l, const Piece& r) { return l.x < r.x; });
  const uint32_t sig = uint32_t(count) * 2048 + pieces[0].tile;
  // Saved only once for a given label, before painting; saving on a later frame would store the
  // painted pixels as the originals.
  if (s_saved_n == 0 || sig != s_sig) {
    s_sig = sig;
    s_saved_n = count;
    for (int i = 0; i < count; ++i) {
      s_saved_top[i] = pieces[i].tile;
      copy_tile_out(vram, pieces[i].tile, s_saved_tiles[i]);
      copy_tile_out(vram, (pieces[i].tile + 1) & 0x7FF, s_saved_tiles[i] + 32);
    }
  }
  paint_label(vram, pieces, count);
}
