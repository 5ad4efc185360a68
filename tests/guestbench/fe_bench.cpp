// Guest bench for the front end (fe_bench.h).
#include "fe_bench.h"

#include "boot_bench.h"
#include "guestbench.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

// Builds picture, object and palette data in big-endian form, pokes bytes and words into guest
// memory, and decodes VRAM, the DMA queue and colour memory into values a test can compare. The
// block builders write offsets ahead of the data they point to, so sizes are worked out first.
// Tile bytes come from fe_tile, so a test can predict them from the seed and tile number.
void put_be16(std::vector<uint8_t>& v, uint16_t w) {
  v.push_back(uint8_t(w >> 8));
  v.push_back(uint8_t(w));
}
void put_be32(std::vector<uint8_t>& v, uint32_t l) {
  put_be16(v, uint16_t(l >> 16));
  put_be16(v, uint16_t(l));
}

}  // namespace

// ---------------------------------------------------------------- pokes

void gb_rom_bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> even = bytes;
  // ROM is poked in whole words, so an odd start takes in the byte already below it: one byte for
  // $1001 becomes a word at $1000 whose high byte is the old one.
  if ((at & 1) != 0) {
    even.insert(even.begin(), uint8_t(glue_peek8(at - 1)));
    at -= 1;
  }
  if (even.size() & 1) even.push_back(0xFF);
  for (size_t i = 0; i < even.size(); i += 2) gb_rom16(at + uint32_t(i), uint16_t(even[i] << 8 | even[i + 1]));
}
void gb_ram_bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) gb_ram8(at + uint32_t(i), bytes[i]);
}
std::vector<uint8_t> gb_peek_bytes(uint32_t at, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = uint8_t(glue_peek8(at + uint32_t(i)));
  return out;
}
void gb_ram_words(uint32_t at, const std::vector<uint16_t>& words) {
  for (size_t i = 0; i < words.size(); i++) gb_ram16(at + 2 * uint32_t(i), words[i]);
}
void gb_rom_words(uint32_t at, const std::vector<uint16_t>& words) {
  for (size_t i = 0; i < words.size(); i++) gb_rom16(at + 2 * uint32_t(i), words[i]);
}
void gb_put_bytes(std::vector<uint8_t>& img, uint32_t at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) gb_put8(img, at + uint32_t(i), bytes[i]);
}
void gb_put_words(std::vector<uint8_t>& img, uint32_t at, const std::vector<uint16_t>& words) {
  for (size_t i = 0; i < words.size(); i++) gb_put16(img, at + 2 * uint32_t(i), words[i]);
}

void gb_standin_dma() {
  GLUE_ENTER();
  uint32_t* d = g_cpu.D;
  // For D1 = $A800 the command words are $6800 (low 14 address bits plus the write code) and $0002
  // (address bits 15-14, brought down by the rotate). Both must reach the control port at A6 + 4
  // before data goes to A6.
  glue_set<16>(d[2], uint32_t((d[1] & 0x3FFF) | 0x4000));
  m68k_write16(g_cpu.A[6] + 4, d[2] & 0xFFFF);
  glue_set<16>(d[2], glue_rol<16>(d[1], 2) & 3);
  m68k_write16(g_cpu.A[6] + 4, d[2] & 0xFFFF);
  // Subtracting before the mask makes a D0.w of 0 mean 65536 words, while 1 still means one word.
  const uint32_t n = ((d[0] - 1) & 0xFFFF) + 1;
  for (uint32_t i = 0; i < n; i++) {
    m68k_write16(g_cpu.A[6], m68k_read16(g_cpu.A[0]));
    g_cpu.A[0] += 2;
  }
  d[0] = glue_nz<32>(0);
  glue_charge(100 + 22 * n);
  GLUE_RTS(0);
}

// ---------------------------------------------------------------- builders

std::vector<uint8_t> fe_tile(uint8_t seed, uint32_t k) {
  std::vector<uint8_t> t(32);
  // Bytes wrap at 256; seed $10, tile 1, byte 2 gives $1D.
  for (uint32_t i = 0; i < 32; i++) t[i] = uint8_t(seed + k * 7 + i * 3);
  return t;
}

std::vector<uint8_t> fe_picture_bytes(const FePicture& p) {
  std::vector<uint8_t> d;
  const uint32_t maps = uint32_t(p.map.size() + p.extra_maps.size());
  put_be16(d, p.width);
  put_be16(d, p.height);
  put_be32(d, 16);
  // The header takes 16 bytes and the maps follow it, so with 2 map words the tiles start at 20; 6
  // tiles then make a block of 212 bytes.
  put_be32(d, 16 + 2 * maps);
  put_be16(d, p.tiles);
  put_be16(d, 0);
  for (uint16_t w : p.map) put_be16(d, w);
  for (uint16_t w : p.extra_maps) put_be16(d, w);
  for (uint32_t k = 0; k < p.tiles; k++) {
    const std::vector<uint8_t> t = fe_tile(p.seed, k);
    d.insert(d.end(), t.begin(), t.end());
  }
  return d;
}

// i may equal the object count, which gives the end of the pieces, where the tiles start. With
// objects of 3 and 1 pieces the lists start at 20 and 44 and the tiles at 52.
uint32_t fe_object_pieces(const FeObjectBlock& b, size_t i) {
  uint32_t at = 8 + 6 * uint32_t(b.objects.size());
  for (size_t j = 0; j < i; j++) at += 8 * uint32_t(b.objects[j].size());
  return at;
}

std::vector<uint8_t> fe_object_block_bytes(const FeObjectBlock& b) {
  std::vector<uint8_t> d;
  const uint32_t tiles_at = fe_object_pieces(b, b.objects.size());
  put_be16(d, 0);
  put_be16(d, b.tiles);
  put_be32(d, tiles_at);
  for (size_t i = 0; i < b.objects.size(); i++) {
    put_be16(d, uint16_t(b.objects[i].size()));
    put_be32(d, fe_object_pieces(b, i));
  }
  for (const std::vector<FePiece>& o : b.objects)
    for (const FePiece& p : o) {
      put_be16(d, uint16_t(p.y));
      put_be16(d, p.size);
      put_be16(d, p.tile);
      put_be16(d, uint16_t(p.x));
    }
  for (uint32_t k = 0; k < b.tiles; k++) {
    const std::vector<uint8_t> t = fe_tile(b.seed, k);
    d.insert(d.end(), t.begin(), t.end());
  }
  return d;
}

std::array<uint16_t, 16> fe_palette_line(uint8_t level) {
  std::array<uint16_t, 16> line{};
  line.fill(fe_colour(level, level, level));
  return line;
}

// ---------------------------------------------------------------- decoders

uint16_t fe_vram_cell(uint32_t table, uint32_t column, uint32_t row, uint32_t row_bytes) {
  const uint32_t a = (table + row * row_bytes + 2 * column) & 0xFFFF;
  return uint16_t(g_machine.vdp.vram[a] << 8 | g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}
uint16_t fe_ram_cell(uint32_t image, uint32_t column, uint32_t row, uint32_t row_bytes) {
  return uint16_t(glue_peek16(image + row * row_bytes + 2 * column));
}

std::vector<FeSprite> fe_sprite_table(uint32_t table) {
  std::vector<FeSprite> out;
  uint32_t n = 0;
  // A link of 0 ends the list; the guard stops a chain that loops without reaching 0. Entry 0 is
  // returned even when it is blank.
  for (int guard = 0; guard < 80; guard++) {
    auto word = [&](uint32_t k) { return fe_vram_cell(table + 8 * n + 2 * k, 0, 0); };
    const FeSprite s{word(0), word(1), word(2), word(3)};
    out.push_back(s);
    n = s.size_link & 0x7F;
    if (n == 0) break;
  }
  return out;
}

std::vector<FeDmaEntry> fe_dma_queue() {
  std::vector<FeDmaEntry> out;
  const uint32_t state = glue_peek32(0xFF0002);
  const uint32_t count = state >> 16, first = state & 0xFFFF;
  for (uint32_t i = 0; i < count && i < 16; i++) {
    // Slots are 16 bytes apart in a 256-byte ring: with first = $F0 the second entry wraps to
    // offset 0.
    const uint32_t slot = 0xFF0006 + ((first + 16 * i) & 0xFF);
    auto w = [&](uint32_t k) { return uint32_t(glue_peek16(slot + 2 * k)); };
    FeDmaEntry e;
    e.words = uint16_t((w(0) & 0xFF) | (w(1) & 0xFF) << 8);
    // The three source bytes hold a word address, hence the final shift: $00, $40 and $7F give
    // $FE8000.
    e.source = ((w(2) & 0xFF) | (w(3) & 0xFF) << 8 | (w(4) & 0x7F) << 16) << 1;
    e.command = glue_peek32(slot + 10);
    out.push_back(e);
  }
  return out;
}

// For a = $A800 the result is $68000082.
uint32_t fe_vram_dma_command(uint32_t a) {
  // What the queue append makes of D1 = a and D2 = $00804000: the two command
  // words of a VRAM write by DMA to a.
  return (uint32_t((a & 0x3FFF) | 0x4000) << 16) | ((a >> 14) & 3) | 0x80;
}

std::vector<uint16_t> fe_line_table(uint32_t at, size_t n) {
  std::vector<uint16_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = uint16_t(glue_peek16(at + 2 * uint32_t(i)));
  return out;
}

std::vector<uint16_t> fe_cram(const GbState& s) { return s.cram; }
std::vector<uint16_t> fe_vsram(const GbState& s) { return s.vsram; }
std::vector<uint16_t> fe_cram() { return std::vector<uint16_t>(g_machine.vdp.cram, g_machine.vdp.cram + 64); }
std::vector<uint16_t> fe_vsram() { return std::vector<uint16_t>(g_machine.vdp.vsram, g_machine.vdp.vsram + 40); }
