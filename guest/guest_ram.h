// The one home of the game's work-RAM variables: guest address of each, by
// the name the guest code and the game layer use. Further names for the same
// address stand beside the main one as aliases. Translated routines and the
// game layer reach guest RAM only through these names.
#pragma once

#include <cstdint>

namespace gram {

inline constexpr uint32_t dma_cmd_scratch = 0xFF0000;  // long: second DMA command word of an immediate DMA
inline constexpr uint32_t palette_buffer = 0xFF0146;   // 128 bytes: work-RAM copy of the four palette lines
inline constexpr uint32_t vblank_counter = 0xFF01C6;   // word: counted by every vertical-interrupt handler
inline constexpr uint32_t vram_layout = 0xFF01C8;      // $FF01C8-$FF01D6: VRAM layout words
inline constexpr uint32_t text_cursor = 0xFF01D8;      // 14 bytes
inline constexpr uint32_t vram_tile_cursor = 0xFF22F8; // word: next free VRAM tile
inline constexpr uint32_t block_copy_ptr = 0xFF2300;   // long

}  // namespace gram
