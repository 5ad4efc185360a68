// The race vertical handler's uploads: the race frame upload, which sends one
// finished race frame to video memory (the per-line H-scroll values, the
// sprite table, the players' view patterns and windows, their blocks and
// plane rows), exchanges the scanline table pairs and places the player
// colours; and player 2's view window upload, which sends player 2's pattern
// request and window in a spare vertical interrupt inside its own Z80 bus and
// DMA bracket.
//
// Every DMA starts the same way: the length, source and first command word
// go to the control port, then the last command word is stored in
// dma_trigger_word and copied from there to the port, which starts the
// transfer. Each transfer is waited for by polling status bit 1 (DMA busy),
// without a bound: the VDP finishes a 68000 transfer within the command
// write, so the first poll ends the wait.
#include "guest/boot/sys.h"
#include "guest/guest_ops.h"
#include "guest/race_display/race_display.h"
#include "guest/sprites/span.h"

namespace {

// Byte offset $34 is word 26 of the buffer ($34 / 2), which puts the start of the buffer at
// $FF0146. func_004A24 writes this word right after it sends the same colour to CRAM, so the copy
// in memory and the VDP stay in step. A colour written to only one of the two would leave them
// different.
constexpr uint32_t kColour26 = gram::palette_buffer + 0x34;  // $FF017A: player 1's colour word
// Word 27 of the buffer ($36 / 2). Player 2's colour reaches this copy, but func_004A24 does not
// write it to CRAM itself: it stores the colour in two scanline table entries instead. This word
// and those entries are set from the same register and have to be kept equal.
constexpr uint32_t kColour27 = gram::palette_buffer + 0x36;  // $FF017C: player 2's colour word
// The Z80 bus request register. Writing $0100 asks for the bus and writing zero gives it back;
// func_0052C2 does the latter as its last act. func_004A24 does not touch the register, because
// there the bus belongs to the caller.
constexpr uint32_t kBusReq = 0xA11100;

}  // namespace

// The caller holds the Z80 bus, has DMA enabled in register 1 and the three
// tallies cleared; interrupts masked. Leaves D0, D1, D7 and A0 changed.
void func_004A24() {
  // A long written to A6 + 4 reaches the control port as two words, high word first. A register
  // load is $8000 + register * $100 + value, so $93949401 loads registers 19 and 20 with $94 and
  // $01: a length of $0194 = 404 words. Registers 21 to 23 hold the source as a word address:
  // $7F9C35 * 2 = $FF386A. A6 must hold the VDP data port address on entry, and the autoincrement
  // must already be 2, because no line in this routine sets it.
  GLUE_ENTER();
  // Row 1: 404 words of view_line_buffers from $FF386A to the H-scroll table at $B820 (lines 8 on); the tally before the wait.
  /* 004A24 */ m68k_write32(A6 + 4, glue_nz<32>(0x93949401));                                            glue_charge(24);
  /* 004A2C */ m68k_write32(A6 + 4, glue_nz<32>(0x9535969C));                                            glue_charge(24);
  /* 004A34 */ m68k_write32(A6 + 4, glue_nz<32>(0x977F7820));                                            glue_charge(24);
  /* 004A3C */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0082));                                 glue_charge(16);
  /* 004A42 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
  /* 004A48 */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), 0x0348)); glue_charge(20);
// The 404 words are two to a line, so they cover 202 lines, 8 to 209. The command words $7820 and
// $0082 combine to $B820: the low 14 bits of the first give $3820, and the low two bits of the
// second add $8000. Bit 7 of the second word marks the command as a DMA. D0 is the scratch
// register of this poll and of the later ones, so a value that must outlive a transfer is kept in
// D1, D7 or A0.
l_004A4E:
  /* 004A4E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004A52 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004A56 */ GLUE_BCC_LOCAL(CC_NE, l_004A4E);
  // Row 2: the sprite table as sprite_dma_request gives it; its last command word goes straight to the port.
  /* 004A58 */ A0 = A3V(sprite_dma_request);                                                             glue_charge(8);
  /* 004A5C */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004A5E */ GLUE_BCC_LOCAL(CC_EQ, l_004A7E);
  /* 004A60 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004A64 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004A68 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004A6C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A0)));                                       glue_charge(16);
  /* 004A70 */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), D7)); glue_charge(16);
// The request is 16 bytes long: one size word, then seven words for the control port. The size
// word does two jobs. Zero means there is nothing to send; any other value is the byte count added
// to the tally, held in D7 because the poll overwrites D0. The request is only read here, so a
// nonzero first word that stays in place sends the sprite table again on the next call.
l_004A74:
  /* 004A74 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004A78 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004A7C */ GLUE_BCC_LOCAL(CC_NE, l_004A74);
// The first word of this request is itself a register load. Such a word has its top bit set and
// can't be zero, which leaves zero free to mean that no request is waiting. The length and the
// destination are constants in this row ($9300 and $9402 make $0200 words), so the three words
// read from the request have to load the source registers 21 to 23. Otherwise the transfer would
// start from whatever the previous one left there.
l_004A7E:
  // Row 3: player 1's window pattern request, 512 words to $2240.
  {
    // The two arguments equal the number of span_step calls inside and the sum of their charges,
    // here 2 and 8 + 8 = 16. The window strips further down use the same pair for a 12 and a 4. A
    // step that is added, removed or charged differently has to be carried into the span_begin
    // line too.
    const SpriteSpan s = span_begin(2, 16);
    /* 004A7E */ glue_set<16>(D1, glue_nz<16>(0x0280));                                                  span_step(s, 8);
    /* 004A82 */ A0 = A3V(view_window_pattern_dma);                                                      span_step(s, 8);
    span_end(s);
  }
  /* 004A86 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004A88 */ GLUE_BCC_LOCAL(CC_EQ, l_004ABC);
  /* 004A8A */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 004A8E */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004A92 */ m68k_write32(A6 + 4, glue_nz<32>(0x93009402));                                            glue_charge(24);
  /* 004A9A */ m68k_write16(A6 + 4, glue_nz<16>(0x6240));                                                glue_charge(16);
  /* 004AA0 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 004AA6 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// $6240 with $0080 addresses $2240: the low 14 bits already hold the whole address, and the second
// word adds only the DMA bit. The 512 words fill $2240 to $263F. The tallies count bytes, hence
// $0400 for 512 words, and the patterns go to player 1's own tally instead of the common one.
l_004AAC:
  /* 004AAC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004AB0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004AB4 */ GLUE_BCC_LOCAL(CC_NE, l_004AAC);
  /* 004AB6 */ m68k_write16(A3V(vblank_dma_tally_p1), glue_add<16>(m68k_read16(A3V(vblank_dma_tally_p1)), 0x0400)); glue_charge(20);
// Row 3 leaves the first word of its request in place, so it runs again on the next call unless
// other code clears that word. It also leaves view_tile_dirty alone, whereas the row below sets
// player 2's flag. Both rows have the same layout: one register load, then a long with two more,
// with the length and destination as constants.
l_004ABC:
  // Row 4: player 2's, to $2980; it asks for player 2's window.
  /* 004ABC */ A0 = A3V(view_window_pattern_dma_p2);                                                     glue_charge(8);
  /* 004AC0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004AC2 */ GLUE_BCC_LOCAL(CC_EQ, l_004AFA);
  /* 004AC4 */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 004AC8 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004ACC */ m68k_write32(A6 + 4, glue_nz<32>(0x93009402));                                            glue_charge(24);
  /* 004AD4 */ m68k_write16(A6 + 4, glue_nz<16>(0x6980));                                                glue_charge(16);
  /* 004ADA */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 004AE0 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The 512 words fill $2980 to $2D7F. The flag set after this wait is tested by row 7 later in the
// same call, so player 2's new patterns and the window that goes with them are sent in one
// vertical interval. Row 4 has to stay ahead of row 7 for that to work.
l_004AE6:
  /* 004AE6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004AEA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004AEE */ GLUE_BCC_LOCAL(CC_NE, l_004AE6);
  /* 004AF0 */ m68k_write16(A3V(vblank_dma_tally_p2), glue_add<16>(m68k_read16(A3V(vblank_dma_tally_p2)), 0x0400)); glue_charge(20);
  /* 004AF6 */ m68k_write8(A3V(view_tile_dirty_p2), 0xFF);                                               glue_charge(16);
// This request is 12 bytes: one register load, a long with two loads, the size in bytes, and a
// long with two more loads. No constant length is written in this row, so the request has to
// supply both source and length. D0 already holds the first word when memory is cleared, so
// nothing is lost and the request is sent once. The size should not exceed $0740 bytes, because
// $2240 + $0740 = $2980 is where player 2's patterns begin.
l_004AFA:
  // Row 5: player 1's sized pattern request (taken: its first word cleared), to $2240; it asks for player 1's window.
  /* 004AFA */ A0 = A3V(view_pattern_request);                                                           glue_charge(8);
  /* 004AFE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004B00 */ GLUE_BCC_LOCAL(CC_EQ, l_004B3C);
  /* 004B02 */ clr_w<gram::view_pattern_request>();
  /* 004B06 */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 004B0A */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004B0E */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004B10 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004B14 */ m68k_write16(A6 + 4, glue_nz<16>(0x6240));                                                glue_charge(16);
  /* 004B1A */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 004B20 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// D1 carries the size across the poll, which changes only D0, and then goes to the tally. Rows 3
// and 5 share the destination $2240, so when both have a request in the same call the sized
// patterns overwrite the others from the start. pr_patterns_sent is set only on this sized path;
// row 3 does not report in that way.
l_004B26:
  /* 004B26 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004B2A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004B2E */ GLUE_BCC_LOCAL(CC_NE, l_004B26);
  /* 004B30 */ m68k_write16(A3V(vblank_dma_tally_p1), glue_add<16>(m68k_read16(A3V(vblank_dma_tally_p1)), D1)); glue_charge(16);
  /* 004B34 */ m68k_write8(A3V(view_tile_dirty), 0xFF);                                                  glue_charge(16);
  /* 004B38 */ m68k_write8(A3VO(player1_record, gram::pr_patterns_sent), 0xFF);                          glue_charge(16);
// The window goes out only while view_tile_dirty is nonzero, and row 5 may have set it a moment
// ago. D1 is cleared before two_player_flag is tested, because the clear sets the condition flags
// as well; the other way round, the branch would see the zero of the clear instead of the flag. D1
// ends as 0 with two players, or as $40 bytes with one, which moves the window 32 plane cells to
// the right.
l_004B3C:
  // Row 6: player 1's window, 11 strips of 12 words to plane A ($C054 + $80k alone, $C014 + $80k with two players).
  /* 004B3C */ glue_nz<8>(m68k_read8(A3V(view_tile_dirty)));                                             glue_charge(12);
  /* 004B40 */ GLUE_BCC_LOCAL(CC_EQ, l_004D7C);
  /* 004B44 */ glue_set<16>(D1, glue_clr());                                                             glue_charge(4);
  /* 004B46 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                           glue_charge(12);
  /* 004B4A */ GLUE_BCC_LOCAL(CC_NE, l_004B50);
  /* 004B4C */ glue_set<16>(D1, glue_nz<16>(0x0040));                                                    glue_charge(8);
// A plane row is $80 bytes but a strip is only 12 words, 24 bytes. The strips therefore do not
// follow one another in video memory, and each needs a transfer of its own. In main memory they do
// follow one another: the source moves on by $0C words a strip, from $7FC463 to $7FC4DB. The
// length is loaded again every time because the VDP counts it down to zero during a transfer.
l_004B50:
  // strip 0
  /* 004B50 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004B58 */ m68k_write32(A6 + 4, glue_nz<32>(0x956396C4));                                            glue_charge(24);
  {
    // The source of strip 0 is $7FC463 * 2 = $FF88C6. D7 joins two control words in one long: the
    // load of source register 23 ($977F) on top and the first command word ($4014) below. Only the
    // lower one depends on the number of players, which is why the long is built in a register
    // instead of being written as a constant.
    const SpriteSpan s = span_begin(2, 16);
    /* 004B60 */ D7 = glue_nz<32>(0x977F4014);                                                           span_step(s, 12);
    /* 004B66 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    // The add is 16 bits wide, so it reaches only the command word and leaves $977F above it
    // intact. The sum also stays within the 14 address bits: the largest base is $4514, and $4514
    // + $40 = $4554, so the write code in the top two bits is not disturbed.
    span_end(s);
  }
  /* 004B68 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004B6C */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004B72 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// $4014 with $0083 addresses $C014, that is $0014 plus 3 * $4000. For one player the sum is $4054
// and the address $C054. Counted from $C000 in words, these are cells 10 and 42 of plane row 0, so
// the twelve cells end at 21 or 53.
l_004B78:
  /* 004B78 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004B7C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004B80 */ GLUE_BCC_LOCAL(CC_NE, l_004B78);
  // strip 1
  /* 004B82 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004B8A */ m68k_write32(A6 + 4, glue_nz<32>(0x956F96C4));                                            glue_charge(24);
  {
    // Strip 1 is read from $7FC46F * 2 = $FF88DE, directly after the 24 bytes of strip 0. The base
    // $4094 is $80 higher, so the strip lands one plane row lower, at $C094 with two players or
    // $C0D4 with one.
    const SpriteSpan s = span_begin(2, 16);
    /* 004B92 */ D7 = glue_nz<32>(0x977F4094);                                                           span_step(s, 12);
    /* 004B98 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004B9A */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004B9E */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004BA4 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The wait stands between two strips because the next one loads the same length and source
// registers again. They belong to the running transfer until the busy bit drops.
l_004BAA:
  /* 004BAA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004BAE */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004BB2 */ GLUE_BCC_LOCAL(CC_NE, l_004BAA);
  // strip 2
  /* 004BB4 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004BBC */ m68k_write32(A6 + 4, glue_nz<32>(0x957B96C4));                                            glue_charge(24);
  {
    // Strip 2 is read from $7FC47B * 2 = $FF88F6 and goes to $C114 or $C154. Both addresses are 2
    // * $80 = $100 above those of strip 0, while the source has moved by only 2 * 24 = $30 bytes.
    const SpriteSpan s = span_begin(2, 16);
    /* 004BC4 */ D7 = glue_nz<32>(0x977F4114);                                                           span_step(s, 12);
    /* 004BCA */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004BCC */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004BD0 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004BD6 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004BDC:
  /* 004BDC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004BE0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004BE4 */ GLUE_BCC_LOCAL(CC_NE, l_004BDC);
  // strip 3
  /* 004BE6 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004BEE */ m68k_write32(A6 + 4, glue_nz<32>(0x958796C4));                                            glue_charge(24);
  {
    // Strip 3 is read from $7FC487 * 2 = $FF890E. The byte address has passed $FF8900, yet
    // register 22 still gets $C4, since the registers hold the word address and that has not
    // reached $7FC500. The strip goes to $C194 or $C1D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 004BF6 */ D7 = glue_nz<32>(0x977F4194);                                                           span_step(s, 12);
    /* 004BFC */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004BFE */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004C02 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004C08 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004C0E:
  /* 004C0E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004C12 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004C16 */ GLUE_BCC_LOCAL(CC_NE, l_004C0E);
  // strip 4
  /* 004C18 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004C20 */ m68k_write32(A6 + 4, glue_nz<32>(0x959396C4));                                            glue_charge(24);
  {
    // Strip 4 is read from $7FC493 * 2 = $FF8926 and goes to $C214 or $C254. D1 still holds the
    // offset chosen ahead of strip 0; no strip changes it, so all eleven shift by the same amount.
    const SpriteSpan s = span_begin(2, 16);
    /* 004C28 */ D7 = glue_nz<32>(0x977F4214);                                                           span_step(s, 12);
    /* 004C2E */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004C30 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004C34 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004C3A */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004C40:
  /* 004C40 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004C44 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004C48 */ GLUE_BCC_LOCAL(CC_NE, l_004C40);
  // strip 5
  /* 004C4A */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004C52 */ m68k_write32(A6 + 4, glue_nz<32>(0x959F96C4));                                            glue_charge(24);
  {
    // Strip 5 can be checked from the start of the buffer: 5 * 24 = $78 bytes, and $FF88C6 + $78 =
    // $FF893E = $7FC49F * 2. In the plane it is 5 * $80 = $280 below the first strip, at $C294 or
    // $C2D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 004C5A */ D7 = glue_nz<32>(0x977F4294);                                                           span_step(s, 12);
    /* 004C60 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004C62 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004C66 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004C6C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004C72:
  /* 004C72 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004C76 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004C7A */ GLUE_BCC_LOCAL(CC_NE, l_004C72);
  // strip 6
  /* 004C7C */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004C84 */ m68k_write32(A6 + 4, glue_nz<32>(0x95AB96C4));                                            glue_charge(24);
  {
    // For strip 6 the source is $FF88C6 + 6 * 24 = $FF8956, or $7FC4AB as a word address. The
    // destination is $C314 with two players and $C354 with one.
    const SpriteSpan s = span_begin(2, 16);
    /* 004C8C */ D7 = glue_nz<32>(0x977F4314);                                                           span_step(s, 12);
    /* 004C92 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004C94 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004C98 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004C9E */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004CA4:
  /* 004CA4 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004CA8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004CAC */ GLUE_BCC_LOCAL(CC_NE, l_004CA4);
  // strip 7
  /* 004CAE */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004CB6 */ m68k_write32(A6 + 4, glue_nz<32>(0x95B796C4));                                            glue_charge(24);
  {
    // For strip 7 the source is $FF88C6 + 7 * 24 = $FF896E, or $7FC4B7 as a word address. The
    // destination is $C394 with two players and $C3D4 with one.
    const SpriteSpan s = span_begin(2, 16);
    /* 004CBE */ D7 = glue_nz<32>(0x977F4394);                                                           span_step(s, 12);
    /* 004CC4 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004CC6 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004CCA */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004CD0 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004CD6:
  /* 004CD6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004CDA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004CDE */ GLUE_BCC_LOCAL(CC_NE, l_004CD6);
  // strip 8
  /* 004CE0 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004CE8 */ m68k_write32(A6 + 4, glue_nz<32>(0x95C396C4));                                            glue_charge(24);
  {
    // For strip 8 the source is $FF88C6 + 8 * 24 = $FF8986, or $7FC4C3 as a word address. The base
    // $4414 keeps the column of strip 0 and differs only by 8 * $80 = $400, which gives $C414 or
    // $C454.
    const SpriteSpan s = span_begin(2, 16);
    /* 004CF0 */ D7 = glue_nz<32>(0x977F4414);                                                           span_step(s, 12);
    /* 004CF6 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004CF8 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004CFC */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004D02 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004D08:
  /* 004D08 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004D0C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004D10 */ GLUE_BCC_LOCAL(CC_NE, l_004D08);
  // strip 9
  /* 004D12 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004D1A */ m68k_write32(A6 + 4, glue_nz<32>(0x95CF96C4));                                            glue_charge(24);
  {
    // For strip 9 the source is $FF88C6 + 9 * 24 = $FF899E, or $7FC4CF as a word address. The
    // destination is $C494 with two players and $C4D4 with one.
    const SpriteSpan s = span_begin(2, 16);
    /* 004D22 */ D7 = glue_nz<32>(0x977F4494);                                                           span_step(s, 12);
    /* 004D28 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004D2A */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004D2E */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004D34 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004D3A:
  /* 004D3A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004D3E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004D42 */ GLUE_BCC_LOCAL(CC_NE, l_004D3A);
  // strip 10
  /* 004D44 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004D4C */ m68k_write32(A6 + 4, glue_nz<32>(0x95DB96C4));                                            glue_charge(24);
  {
    // Strip 10 is read from $7FC4DB * 2 = $FF89B6 and ends just below $FF89CE, which is where the
    // data of player 2's window begins. The two windows therefore lie back to back in memory, and
    // neither can grow without moving the other. The strip goes to $C514 or $C554.
    const SpriteSpan s = span_begin(2, 16);
    /* 004D54 */ D7 = glue_nz<32>(0x977F4514);                                                           span_step(s, 12);
    /* 004D5A */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004D5C */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004D60 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004D66 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The eleven strips are added to the tally in one step after the last wait: 11 * 24 = 264 = $0108
// bytes. view_tile_dirty is not cleared in this routine. While it stays nonzero, each call sends
// the whole window again.
l_004D6C:
  /* 004D6C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004D70 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004D74 */ GLUE_BCC_LOCAL(CC_NE, l_004D6C);
  /* 004D76 */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), 0x0108)); glue_charge(20);
// Player 2's offset is the constant $40, the same cells that player 1's window takes when he is
// alone. This row does not test two_player_flag, so view_tile_dirty_p2 has to stay zero in a race
// with one player. Otherwise these strips would replace the window that row 6 may have just
// written.
l_004D7C:
  // Row 7: player 2's window, 11 strips to $C054 + $80k.
  /* 004D7C */ glue_nz<8>(m68k_read8(A3V(view_tile_dirty_p2)));                                          glue_charge(12);
  /* 004D80 */ GLUE_BCC_LOCAL(CC_EQ, l_004FB4);
  /* 004D84 */ glue_set<16>(D1, glue_nz<16>(0x0040));                                                    glue_charge(8);
  // strip 0
  /* 004D88 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004D90 */ m68k_write32(A6 + 4, glue_nz<32>(0x95E796C4));                                            glue_charge(24);
  {
    // The source is $7FC4E7 * 2 = $FF89CE, the first byte after player 1's eleven strips. The add
    // turns $977F4014 into $977F4054. The bases are the same as in row 6; only the sources and the
    // fixed D1 differ.
    const SpriteSpan s = span_begin(2, 16);
    /* 004D98 */ D7 = glue_nz<32>(0x977F4014);                                                           span_step(s, 12);
    /* 004D9E */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004DA0 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004DA4 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004DAA */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// $4054 with $0083 addresses $C054. With two players the windows stand side by side on plane rows
// 0 to 10: player 1 in cells 10 to 21 and player 2 in cells 42 to 53, 32 cells apart.
l_004DB0:
  /* 004DB0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004DB4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004DB8 */ GLUE_BCC_LOCAL(CC_NE, l_004DB0);
  // strip 1
  /* 004DBA */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004DC2 */ m68k_write32(A6 + 4, glue_nz<32>(0x95F396C4));                                            glue_charge(24);
  {
    // Strip 1 of player 2 is read from $7FC4F3 * 2 = $FF89E6, 24 bytes on, and goes to $C0D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 004DCA */ D7 = glue_nz<32>(0x977F4094);                                                           span_step(s, 12);
    /* 004DD0 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004DD2 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004DD6 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004DDC */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004DE2:
  /* 004DE2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004DE6 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004DEA */ GLUE_BCC_LOCAL(CC_NE, l_004DE2);
  // strip 2
  /* 004DEC */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004DF4 */ m68k_write32(A6 + 4, glue_nz<32>(0x95FF96C4));                                            glue_charge(24);
  {
    // Strip 2 is read from $7FC4FF * 2 = $FF89FE and goes to $C154. The low source byte has
    // reached $FF, so the next step of $0C words no longer fits in register 21 alone.
    const SpriteSpan s = span_begin(2, 16);
    /* 004DFC */ D7 = glue_nz<32>(0x977F4114);                                                           span_step(s, 12);
    /* 004E02 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004E04 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004E08 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004E0E */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004E14:
  /* 004E14 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004E18 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004E1C */ GLUE_BCC_LOCAL(CC_NE, l_004E14);
  // strip 3
  /* 004E1E */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004E26 */ m68k_write32(A6 + 4, glue_nz<32>(0x950B96C5));                                            glue_charge(24);
  {
    // From this strip on register 22 changes as well: $C4FF + $0C = $C50B, so it gets $C5 and
    // register 21 starts again at $0B. The source is $7FC50B * 2 = $FF8A16 and the destination
    // $C1D4. If the buffer ever moves, the place of this carry has to be worked out again, because
    // each strip spells out both bytes.
    const SpriteSpan s = span_begin(2, 16);
    /* 004E2E */ D7 = glue_nz<32>(0x977F4194);                                                           span_step(s, 12);
    /* 004E34 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004E36 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004E3A */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004E40 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004E46:
  /* 004E46 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004E4A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004E4E */ GLUE_BCC_LOCAL(CC_NE, l_004E46);
  // strip 4
  /* 004E50 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004E58 */ m68k_write32(A6 + 4, glue_nz<32>(0x951796C5));                                            glue_charge(24);
  {
    // Strip 4 is read from $7FC517 * 2 = $FF8A2E and goes to $C254, that is $C054 + 4 * $80.
    const SpriteSpan s = span_begin(2, 16);
    /* 004E60 */ D7 = glue_nz<32>(0x977F4214);                                                           span_step(s, 12);
    /* 004E66 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004E68 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004E6C */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004E72 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004E78:
  /* 004E78 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004E7C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004E80 */ GLUE_BCC_LOCAL(CC_NE, l_004E78);
  // strip 5
  /* 004E82 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004E8A */ m68k_write32(A6 + 4, glue_nz<32>(0x952396C5));                                            glue_charge(24);
  {
    // Strip 5 is read from $7FC523 * 2 = $FF8A46. This is $0108 bytes above strip 5 of player 1 at
    // $FF893E, and the same distance, the size of one window, separates the two players' data at
    // every strip.
    const SpriteSpan s = span_begin(2, 16);
    /* 004E92 */ D7 = glue_nz<32>(0x977F4294);                                                           span_step(s, 12);
    /* 004E98 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004E9A */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004E9E */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004EA4 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004EAA:
  /* 004EAA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004EAE */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004EB2 */ GLUE_BCC_LOCAL(CC_NE, l_004EAA);
  // strip 6
  /* 004EB4 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004EBC */ m68k_write32(A6 + 4, glue_nz<32>(0x952F96C5));                                            glue_charge(24);
  {
    // Strip 6 is read from $7FC52F * 2 = $FF8A5E and goes to $C354.
    const SpriteSpan s = span_begin(2, 16);
    /* 004EC4 */ D7 = glue_nz<32>(0x977F4314);                                                           span_step(s, 12);
    /* 004ECA */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004ECC */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004ED0 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004ED6 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004EDC:
  /* 004EDC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004EE0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004EE4 */ GLUE_BCC_LOCAL(CC_NE, l_004EDC);
  // strip 7
  /* 004EE6 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004EEE */ m68k_write32(A6 + 4, glue_nz<32>(0x953B96C5));                                            glue_charge(24);
  {
    // Strip 7 is read from $7FC53B * 2 = $FF8A76 and goes to $C3D4, 7 * $80 = $380 above strip 0.
    const SpriteSpan s = span_begin(2, 16);
    /* 004EF6 */ D7 = glue_nz<32>(0x977F4394);                                                           span_step(s, 12);
    /* 004EFC */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004EFE */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004F02 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004F08 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004F0E:
  /* 004F0E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004F12 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004F16 */ GLUE_BCC_LOCAL(CC_NE, l_004F0E);
  // strip 8
  /* 004F18 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004F20 */ m68k_write32(A6 + 4, glue_nz<32>(0x954796C5));                                            glue_charge(24);
  {
    // Strip 8 is read from $7FC547 * 2 = $FF8A8E and goes to $C454.
    const SpriteSpan s = span_begin(2, 16);
    /* 004F28 */ D7 = glue_nz<32>(0x977F4414);                                                           span_step(s, 12);
    /* 004F2E */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004F30 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004F34 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004F3A */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004F40:
  /* 004F40 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004F44 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004F48 */ GLUE_BCC_LOCAL(CC_NE, l_004F40);
  // strip 9
  /* 004F4A */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004F52 */ m68k_write32(A6 + 4, glue_nz<32>(0x955396C5));                                            glue_charge(24);
  {
    // Strip 9 is read from $7FC553 * 2 = $FF8AA6 and goes to $C4D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 004F5A */ D7 = glue_nz<32>(0x977F4494);                                                           span_step(s, 12);
    /* 004F60 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004F62 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004F66 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004F6C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_004F72:
  /* 004F72 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004F76 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004F7A */ GLUE_BCC_LOCAL(CC_NE, l_004F72);
  // strip 10
  /* 004F7C */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 004F84 */ m68k_write32(A6 + 4, glue_nz<32>(0x955F96C5));                                            glue_charge(24);
  {
    // Strip 10 is read from $7FC55F * 2 = $FF8ABE, and its last byte is $FF8AD5. It fills $C554 to
    // $C56B in the plane, so it ends before $C580, where row 10 puts player 1's plane row.
    const SpriteSpan s = span_begin(2, 16);
    /* 004F8C */ D7 = glue_nz<32>(0x977F4514);                                                           span_step(s, 12);
    /* 004F92 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 004F94 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 004F98 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 004F9E */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The window's $0108 bytes go to the common tally, although player 2's patterns are counted in his
// own. view_tile_dirty_p2 is left set on this path. func_0052C2 tests the same flag and does clear
// it after sending, so until that happens either routine will send the window again.
l_004FA4:
  /* 004FA4 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004FA8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004FAC */ GLUE_BCC_LOCAL(CC_NE, l_004FA4);
  /* 004FAE */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), 0x0108)); glue_charge(20);
// The request has the form used in row 3: three register loads, which must be the source, with
// zero in the first word for no request. $9380 and $9400 make 128 words, 256 bytes or eight tiles
// of 32. The destination $31E0 is the first byte after the nine tiles that rows 10 and 11 fill in
// part: $30C0 + 9 * 32 = $31E0.
l_004FB4:
  // Row 8: player 1's block, 128 words to $31E0.
  /* 004FB4 */ A0 = A3V(view_block_dma);                                                                 glue_charge(8);
  /* 004FB8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004FBA */ GLUE_BCC_LOCAL(CC_EQ, l_004FE8);
  /* 004FBC */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 004FC0 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004FC4 */ m68k_write32(A6 + 4, glue_nz<32>(0x93809400));                                            glue_charge(24);
  /* 004FCC */ m68k_write16(A6 + 4, glue_nz<16>(0x71E0));                                                glue_charge(16);
  /* 004FD2 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 004FD8 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// This block and the rows below it are not added to a tally, so the three tallies cover rows 1 to
// 7. The first word of view_block_dma is left as it was, and the block goes out on each call for
// as long as that word is nonzero.
l_004FDE:
  /* 004FDE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 004FE2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 004FE6 */ GLUE_BCC_LOCAL(CC_NE, l_004FDE);
// Player 2's block begins where player 1's ends: $31E0 + $0100 = $32E0. A greater constant length
// in row 8 would run into it. The two requests are tested separately, so either block can be sent
// without the other.
l_004FE8:
  // Row 9: player 2's block, 128 words to $32E0.
  /* 004FE8 */ A0 = A3V(view_block_dma2);                                                                glue_charge(8);
  /* 004FEC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 004FEE */ GLUE_BCC_LOCAL(CC_EQ, l_00501C);
  /* 004FF0 */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 004FF4 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 004FF8 */ m68k_write32(A6 + 4, glue_nz<32>(0x93809400));                                            glue_charge(24);
  /* 005000 */ m68k_write16(A6 + 4, glue_nz<16>(0x72E0));                                                glue_charge(16);
  /* 005006 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 00500C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// $72E0 with $0080 addresses $32E0, and the block fills the space up to $33DF. Nothing is set
// after the wait: unlike a pattern upload, a block asks for no window and leaves no mark of having
// been sent.
l_005012:
  /* 005012 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005016 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 00501A */ GLUE_BCC_LOCAL(CC_NE, l_005012);
// One test covers both halves of this row: a zero word at pr_actor_name_row skips the plane row
// and the pattern rows together. The transfer is 64 words, a full plane row of $80 bytes, and
// $C580 is row 11 counted from $C000, right below the eleven window strips. The source $7F8DE5 * 2
// = $FF1BCA is spelled out as a number while the test goes through player1_record, so both have to
// be kept in step if the data moves.
l_00501C:
  // Row 10: player 1's plane row (64 words to $C580), then bytes 0-11 of the nine tiles at $30C0 from its pattern rows.
  /* 00501C */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_actor_name_row)));                  glue_charge(12);
  /* 005020 */ GLUE_BCC_LOCAL(CC_EQ, l_0050D6);
  /* 005024 */ m68k_write32(A6 + 4, glue_nz<32>(0x93409400));                                            glue_charge(24);
  /* 00502C */ m68k_write32(A6 + 4, glue_nz<32>(0x95E5968D));                                            glue_charge(24);
  /* 005034 */ m68k_write32(A6 + 4, glue_nz<32>(0x977F4580));                                            glue_charge(24);
  /* 00503C */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 005042 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
  /* 005048 */ A0 = gram::player1_record + gram::pr_actor_pattern_rows;                                  glue_charge(12);
// The DMA must be over before the processor writes to video memory itself. $70C00000 is a plain
// write command for $30C0, with the DMA bit clear, and the data follows through the data port at
// A6. Three longs leave the VDP address at $30CC while the next tile starts at $30E0, so each tile
// needs a new command, $20 higher than the last. A0 is not reset between tiles: the nine of them
// use 9 * 12 = 108 bytes in sequence.
l_00504E:
  /* 00504E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005052 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005056 */ GLUE_BCC_LOCAL(CC_NE, l_00504E);
  /* 005058 */ m68k_write32(A6 + 4, glue_nz<32>(0x70C00000));                                            glue_charge(24);
  /* 005060 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005062 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005064 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005066 */ m68k_write32(A6 + 4, glue_nz<32>(0x70E00000));                                            glue_charge(24);
  /* 00506E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005070 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005072 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005074 */ m68k_write32(A6 + 4, glue_nz<32>(0x71000000));                                            glue_charge(24);
  /* 00507C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00507E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005080 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005082 */ m68k_write32(A6 + 4, glue_nz<32>(0x71200000));                                            glue_charge(24);
  /* 00508A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00508C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00508E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005090 */ m68k_write32(A6 + 4, glue_nz<32>(0x71400000));                                            glue_charge(24);
  /* 005098 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00509A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00509C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00509E */ m68k_write32(A6 + 4, glue_nz<32>(0x71600000));                                            glue_charge(24);
  /* 0050A6 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050A8 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050AA */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050AC */ m68k_write32(A6 + 4, glue_nz<32>(0x71800000));                                            glue_charge(24);
  /* 0050B4 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050B6 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050B8 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050BA */ m68k_write32(A6 + 4, glue_nz<32>(0x71A00000));                                            glue_charge(24);
  /* 0050C2 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050C4 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050C6 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050C8 */ m68k_write32(A6 + 4, glue_nz<32>(0x71C00000));                                            glue_charge(24);
  /* 0050D0 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050D2 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 0050D4 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
l_0050D6:
  // Row 11: player 2's plane row (to $C600), then bytes 16-27 of the same nine tiles.
  /* 0050D6 */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_actor_name_row)));                  glue_charge(12);
  /* 0050DA */ GLUE_BCC_LOCAL(CC_EQ, l_005190);
  /* 0050DE */ m68k_write32(A6 + 4, glue_nz<32>(0x93409400));                                            glue_charge(24);
  /* 0050E6 */ m68k_write32(A6 + 4, glue_nz<32>(0x95119690));                                            glue_charge(24);
  /* 0050EE */ m68k_write32(A6 + 4, glue_nz<32>(0x977F4600));                                            glue_charge(24);
  /* 0050F6 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 0050FC */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
  /* 005102 */ A0 = gram::player2_record + gram::pr_actor_pattern_rows;                                  glue_charge(12);
// The plane row comes from $7F9011 * 2 = $FF2022 and lands at $C600, plane row 12, directly below
// player 1's. The first write command $70D0 is $70C0 plus 16, and the last, $71D0, ends at $31DB,
// still short of player 1's block at $31E0. The count of nine tiles and the $20 step have to match
// those of row 10, because both rows write into the same tiles.
l_005108:
  /* 005108 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 00510C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005110 */ GLUE_BCC_LOCAL(CC_NE, l_005108);
  /* 005112 */ m68k_write32(A6 + 4, glue_nz<32>(0x70D00000));                                            glue_charge(24);
  /* 00511A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00511C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00511E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005120 */ m68k_write32(A6 + 4, glue_nz<32>(0x70F00000));                                            glue_charge(24);
  /* 005128 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00512A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00512C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00512E */ m68k_write32(A6 + 4, glue_nz<32>(0x71100000));                                            glue_charge(24);
  /* 005136 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005138 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00513A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00513C */ m68k_write32(A6 + 4, glue_nz<32>(0x71300000));                                            glue_charge(24);
  /* 005144 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005146 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005148 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00514A */ m68k_write32(A6 + 4, glue_nz<32>(0x71500000));                                            glue_charge(24);
  /* 005152 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005154 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005156 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005158 */ m68k_write32(A6 + 4, glue_nz<32>(0x71700000));                                            glue_charge(24);
  /* 005160 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005162 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005164 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005166 */ m68k_write32(A6 + 4, glue_nz<32>(0x71900000));                                            glue_charge(24);
  /* 00516E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005170 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005172 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005174 */ m68k_write32(A6 + 4, glue_nz<32>(0x71B00000));                                            glue_charge(24);
  /* 00517C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00517E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005180 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 005182 */ m68k_write32(A6 + 4, glue_nz<32>(0x71D00000));                                            glue_charge(24);
  /* 00518A */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00518C */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
  /* 00518E */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                  glue_charge(20);
// Only the low 16 bits change places, so the two tables of a pair must lie in the same 64K. With
// pointers $00FF1000 and $00FF2000, say, swapping $1000 and $2000 is enough. D0 holds the first
// value while it is overwritten. The exchange is unconditional, so a second call in the same frame
// would put the old tables back: call this once for each finished frame. It comes before the
// colours because player 2's colour is stored through the new pointers.
l_005190:
  // The two pairs of scanline table pointers exchange their low words.
  /* 005190 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(hint_table_ptr, 2))));                      glue_charge(12);
  /* 005194 */ m68k_write16(A3VO(hint_table_ptr, 2), glue_nz<16>(m68k_read16(A3VO(scanline_table_ptr, 2)))); glue_charge(20);
  /* 00519A */ m68k_write16(A3VO(scanline_table_ptr, 2), glue_nz<16>(D0));                               glue_charge(12);
  /* 00519E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(scanline_table4_ptr, 2))));                 glue_charge(12);
  /* 0051A2 */ m68k_write16(A3VO(scanline_table4_ptr, 2), glue_nz<16>(m68k_read16(A3VO(scanline_table3_ptr, 2)))); glue_charge(20);
  /* 0051A8 */ m68k_write16(A3VO(scanline_table3_ptr, 2), glue_nz<16>(D0));                              glue_charge(12);
  // Colours, unless a fade runs: player 1's into CRAM colour 26 when it changed.
  /* 0051AC */ glue_nz<16>(m68k_read16(A3V(race_fade_state)));                                           glue_charge(12);
  /* 0051B0 */ GLUE_BCC_LOCAL(CC_NE, l_0051D6);
  /* 0051B2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_colour))));        glue_charge(12);
  /* 0051B6 */ glue_cmp<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_colour_shown)));               glue_charge(12);
  /* 0051BA */ GLUE_BCC_LOCAL(CC_EQ, l_0051D0);
  /* 0051BC */ m68k_write32(A6 + 4, glue_nz<32>(0xC0340000));                                            glue_charge(24);
  /* 0051C4 */ m68k_write16(A6, glue_nz<16>(D0));                                                        glue_charge(8);
  /* 0051C6 */ m68k_write16(A3VO(player1_record, gram::pr_colour_shown), glue_nz<16>(D0));               glue_charge(12);
  /* 0051CA */ m68k_write16(kColour26, glue_nz<16>(D0));                                                 glue_charge(16);
// Player 1's colour was compared with pr_colour_shown, so CRAM is written only when it changed.
// $C0340000 is a CRAM write at byte $34, which is colour 26. Updating pr_colour_shown along with
// CRAM makes the next comparison right. While a fade runs this whole part is skipped and
// pr_colour_shown keeps its old value, so a change made during the fade is still noticed on the
// first call after it.
l_0051D0:
  // With two players, player 2's into the two tables the race interrupts read, unconditionally.
  /* 0051D0 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                           glue_charge(12);
  /* 0051D4 */ GLUE_BCC_LOCAL(CC_NE, l_0051D8);
// This is the shared exit. A running fade comes here directly and so skips the colours of both
// players; a race with one player falls through to it, and the two-player branch below jumps back
// to it. The uploads and the table exchange are done by this point in all three cases.
l_0051D6:
  /* 0051D6 */ GLUE_RTS(0);
// The entry to change is found by adding split_entry_offset to a table's start, so the offset must
// be valid for both tables. The pointers are those of hint_table_ptr and scanline_table4_ptr after
// the exchange, that is, the tables that have just come in. pr_colour_shown says nothing about
// what those tables contain, so there is no comparison here as there is for player 1, and the
// store is repeated on each call.
l_0051D8:
  /* 0051D8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_colour))));        glue_charge(12);
  /* 0051DC */ A0 = m68k_read32(A3V(hint_table_ptr));                                                    glue_charge(16);
  /* 0051E0 */ A0 += m68k_read32(A3V(split_entry_offset));                                               glue_charge(18);
  /* 0051E4 */ m68k_write16(A0, glue_nz<16>(D0));                                                        glue_charge(8);
  /* 0051E6 */ A0 = m68k_read32(A3V(scanline_table4_ptr));                                               glue_charge(16);
  /* 0051EA */ A0 += m68k_read32(A3V(split_entry_offset));                                               glue_charge(18);
  /* 0051EE */ m68k_write16(A0, glue_nz<16>(D0));                                                        glue_charge(8);
  /* 0051F0 */ m68k_write16(A3VO(player2_record, gram::pr_colour_shown), glue_nz<16>(D0));               glue_charge(12);
  /* 0051F4 */ m68k_write16(kColour27, glue_nz<16>(D0));                                                 glue_charge(16);
  /* 0051FA */ GLUE_BRA_LOCAL(l_0051D6);
}

// Reports in D4.b ($FF) that player 2's sized pattern request was sent, else
// leaves D4 as it was. Leaves D0, D1, D7 and A0 changed.
void func_0052C2() {
  // The bracket has a fixed order: take the bus, enable DMA, transfer, disable DMA, give the bus
  // back. The bus is held because a Z80 access to the 68000 side during a transfer could disturb
  // the data. DMA enable is bit 4 ($0010) of register 1. The shadow is changed first and then
  // written whole to the control port, so it must already contain the register number in its high
  // byte, not just the value. As in func_004A24, A6 must point to the VDP data port.
  GLUE_ENTER();
  // Z80 bus and DMA enable.
  /* 0052C2 */ GLUE_JSR_L(0052C2, 00119A);
  /* 0052C8 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) | 0x0010)); glue_charge(24);
  /* 0052D0 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                    glue_charge(24);
  // Player 2's sized pattern request (taken: its first word cleared), to $2980; it asks for the window and reports in D4.b.
  /* 0052D8 */ A0 = A3V(view_pattern_request_p2);                                                        glue_charge(8);
  /* 0052DC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 0052DE */ GLUE_BCC_LOCAL(CC_EQ, l_00531C);
  /* 0052E0 */ clr_w<gram::view_pattern_request_p2>();
  /* 0052E4 */ m68k_write16(A6 + 4, glue_nz<16>(D0));                                                    glue_charge(12);
  /* 0052E8 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 0052EC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                  glue_charge(8);
  /* 0052EE */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 0052F2 */ m68k_write16(A6 + 4, glue_nz<16>(0x6980));                                                glue_charge(16);
  /* 0052F8 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 0052FE */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The request has the 12-byte form of row 5 above, and D1 again carries the size in bytes across
// the poll. The patterns should stay within $0740 bytes, since $2980 + $0740 = $30C0 is where the
// nine shared tiles begin. Setting view_tile_dirty_p2 here makes the test below succeed, so the
// window follows in the same interrupt. Only the low byte of D4 changes; the caller has to give it
// a known value beforehand to tell the two outcomes apart.
l_005304:
  /* 005304 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005308 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 00530C */ GLUE_BCC_LOCAL(CC_NE, l_005304);
  /* 00530E */ m68k_write16(A3V(vblank_dma_tally_p2), glue_add<16>(m68k_read16(A3V(vblank_dma_tally_p2)), D1)); glue_charge(16);
  /* 005312 */ m68k_write8(A3V(view_tile_dirty_p2), 0xFF);                                               glue_charge(16);
  /* 005316 */ m68k_write8(A3VO(player2_record, gram::pr_patterns_sent), 0xFF);                          glue_charge(16);
  /* 00531A */ glue_set<8>(D4, 0xFF);                                                                    glue_charge(6);
// Both paths meet here. With no pattern request the window can still be sent, if
// view_tile_dirty_p2 was set earlier, for example by row 4 of func_004A24; D4 then stays as it
// was, because it reports the patterns and not the window. When the flag is zero, the jump leads
// to the closing steps and not to a return, so the bracket is closed in that case too.
l_00531C:
  // Player 2's window, 11 strips to $C054 + $80k, then the request is cleared.
  /* 00531C */ glue_nz<8>(m68k_read8(A3V(view_tile_dirty_p2)));                                          glue_charge(12);
  /* 005320 */ GLUE_BCC_LOCAL(CC_EQ, l_005558);
  /* 005324 */ glue_set<16>(D1, glue_nz<16>(0x0040));                                                    glue_charge(8);
  // strip 0
  /* 005328 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 005330 */ m68k_write32(A6 + 4, glue_nz<32>(0x95E796C4));                                            glue_charge(24);
  {
    // These strips use the same sources and destinations as row 7 of func_004A24, from $FF89CE to
    // $C054 and on. The two lists are written out separately, so a change to the window's place,
    // size or buffer has to be made in both.
    const SpriteSpan s = span_begin(2, 16);
    /* 005338 */ D7 = glue_nz<32>(0x977F4014);                                                           span_step(s, 12);
    /* 00533E */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 005340 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 005344 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 00534A */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// D1 held the pattern size up to the tally and holds the plane offset $40 from here on. The reuse
// works because the size is added to player 2's tally before the window is started.
l_005350:
  /* 005350 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005354 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005358 */ GLUE_BCC_LOCAL(CC_NE, l_005350);
  // strip 1
  /* 00535A */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 005362 */ m68k_write32(A6 + 4, glue_nz<32>(0x95F396C4));                                            glue_charge(24);
  {
    // The add gives $977F40D4, so strip 1 goes from $FF89E6 to $C0D4 and ends at $C0EB. The rest
    // of the plane row is not touched.
    const SpriteSpan s = span_begin(2, 16);
    /* 00536A */ D7 = glue_nz<32>(0x977F4094);                                                           span_step(s, 12);
    /* 005370 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 005372 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 005376 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 00537C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_005382:
  /* 005382 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005386 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 00538A */ GLUE_BCC_LOCAL(CC_NE, l_005382);
  // strip 2
  /* 00538C */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 005394 */ m68k_write32(A6 + 4, glue_nz<32>(0x95FF96C4));                                            glue_charge(24);
  {
    // The add gives $977F4154: strip 2 goes from $FF89FE to $C154. It is the last strip for which
    // source register 22 is loaded with $C4.
    const SpriteSpan s = span_begin(2, 16);
    /* 00539C */ D7 = glue_nz<32>(0x977F4114);                                                           span_step(s, 12);
    /* 0053A2 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 0053A4 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 0053A8 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 0053AE */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_0053B4:
  /* 0053B4 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 0053B8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 0053BC */ GLUE_BCC_LOCAL(CC_NE, l_0053B4);
  // strip 3
  /* 0053BE */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 0053C6 */ m68k_write32(A6 + 4, glue_nz<32>(0x950B96C5));                                            glue_charge(24);
  {
    // The word address has passed $7FC4FF, so registers 21 and 22 are loaded with $0B and $C5 for
    // $FF8A16. The add gives $977F4194 + $40 = $977F41D4, and the strip goes to $C1D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 0053CE */ D7 = glue_nz<32>(0x977F4194);                                                           span_step(s, 12);
    /* 0053D4 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 0053D6 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 0053DA */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 0053E0 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_0053E6:
  /* 0053E6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 0053EA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 0053EE */ GLUE_BCC_LOCAL(CC_NE, l_0053E6);
  // strip 4
  /* 0053F0 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 0053F8 */ m68k_write32(A6 + 4, glue_nz<32>(0x951796C5));                                            glue_charge(24);
  {
    // The source is $FF89CE + 4 * 24 = $FF8A2E and the destination $C054 + 4 * $80 = $C254. The
    // same two formulas hold for the other strips of this window, with the strip number in place
    // of 4.
    const SpriteSpan s = span_begin(2, 16);
    /* 005400 */ D7 = glue_nz<32>(0x977F4214);                                                           span_step(s, 12);
    /* 005406 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 005408 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 00540C */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 005412 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_005418:
  /* 005418 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 00541C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005420 */ GLUE_BCC_LOCAL(CC_NE, l_005418);
  // strip 5
  /* 005422 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 00542A */ m68k_write32(A6 + 4, glue_nz<32>(0x952396C5));                                            glue_charge(24);
  {
    // Strip 5 goes from $FF8A46 to $C2D4; the add has made the low word of D7 $42D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 005432 */ D7 = glue_nz<32>(0x977F4294);                                                           span_step(s, 12);
    /* 005438 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 00543A */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 00543E */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 005444 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_00544A:
  /* 00544A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 00544E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005452 */ GLUE_BCC_LOCAL(CC_NE, l_00544A);
  // strip 6
  /* 005454 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 00545C */ m68k_write32(A6 + 4, glue_nz<32>(0x952F96C5));                                            glue_charge(24);
  {
    // Strip 6 goes from $FF8A5E to $C354; the add has made the low word of D7 $4354.
    const SpriteSpan s = span_begin(2, 16);
    /* 005464 */ D7 = glue_nz<32>(0x977F4314);                                                           span_step(s, 12);
    /* 00546A */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 00546C */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 005470 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 005476 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_00547C:
  /* 00547C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005480 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 005484 */ GLUE_BCC_LOCAL(CC_NE, l_00547C);
  // strip 7
  /* 005486 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 00548E */ m68k_write32(A6 + 4, glue_nz<32>(0x953B96C5));                                            glue_charge(24);
  {
    // Strip 7 goes from $FF8A76 to $C3D4; the add has made the low word of D7 $43D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 005496 */ D7 = glue_nz<32>(0x977F4394);                                                           span_step(s, 12);
    /* 00549C */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 00549E */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 0054A2 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 0054A8 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_0054AE:
  /* 0054AE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 0054B2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 0054B6 */ GLUE_BCC_LOCAL(CC_NE, l_0054AE);
  // strip 8
  /* 0054B8 */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 0054C0 */ m68k_write32(A6 + 4, glue_nz<32>(0x954796C5));                                            glue_charge(24);
  {
    // Strip 8 goes from $FF8A8E to $C454; the add has made the low word of D7 $4454.
    const SpriteSpan s = span_begin(2, 16);
    /* 0054C8 */ D7 = glue_nz<32>(0x977F4414);                                                           span_step(s, 12);
    /* 0054CE */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 0054D0 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 0054D4 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 0054DA */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_0054E0:
  /* 0054E0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 0054E4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 0054E8 */ GLUE_BCC_LOCAL(CC_NE, l_0054E0);
  // strip 9
  /* 0054EA */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 0054F2 */ m68k_write32(A6 + 4, glue_nz<32>(0x955396C5));                                            glue_charge(24);
  {
    // Strip 9 goes from $FF8AA6 to $C4D4; the add has made the low word of D7 $44D4.
    const SpriteSpan s = span_begin(2, 16);
    /* 0054FA */ D7 = glue_nz<32>(0x977F4494);                                                           span_step(s, 12);
    /* 005500 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 005502 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 005506 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 00550C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
l_005512:
  /* 005512 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005516 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 00551A */ GLUE_BCC_LOCAL(CC_NE, l_005512);
  // strip 10
  /* 00551C */ m68k_write32(A6 + 4, glue_nz<32>(0x930C9400));                                            glue_charge(24);
  /* 005524 */ m68k_write32(A6 + 4, glue_nz<32>(0x955F96C5));                                            glue_charge(24);
  {
    // The last strip goes from $FF8ABE to $C554. D7 is built anew for each strip, not stepped by
    // $80, so a strip does not depend on what the one before it left in the register.
    const SpriteSpan s = span_begin(2, 16);
    /* 00552C */ D7 = glue_nz<32>(0x977F4514);                                                           span_step(s, 12);
    /* 005532 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                                 span_step(s, 4);
    span_end(s);
  }
  /* 005534 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                                    glue_charge(16);
  /* 005538 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0083));                                 glue_charge(16);
  /* 00553E */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
// The flag is cleared only after the last strip has been sent, so the whole window is out before
// the request is dropped. This is the step that stops row 7 of func_004A24 from sending the same
// window on its next call. The $0108 bytes are added to whatever the common tally holds; this
// routine does not reset it.
l_005544:
  /* 005544 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                       glue_charge(12);
  /* 005548 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                               glue_charge(8);
  /* 00554C */ GLUE_BCC_LOCAL(CC_NE, l_005544);
  /* 00554E */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), 0x0108)); glue_charge(20);
  /* 005554 */ clr_b<gram::view_tile_dirty_p2>();
// The mask $FFEF drops only bit 4, so the other bits of register 1 and the register number in the
// high byte stay as they were, and the shadow again matches the VDP. DMA is switched off while the
// bus is still held; the release comes last, so the Z80 runs again only when no transfer can
// start. D4 is not touched here, so the report reaches the caller.
l_005558:
  // DMA disable and the Z80 bus released.
  /* 005558 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFEF)); glue_charge(24);
  /* 005560 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                    glue_charge(24);
  /* 005568 */ m68k_write16(kBusReq, glue_nz<16>(0x0000));                                               glue_charge(20);
  /* 005570 */ GLUE_RTS(0);
}
