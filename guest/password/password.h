// Password codec (guest/password): the 86-byte PasswordWork record and the
// routines that turn the game state into sixteen character codes and back:
// gathering, packing into 80 bits, the cartridge's bit permutation, the
// characters with their per-position offsets, and the reverse steps; the
// validation of an entered password, the 16-character copies and the
// power-on fill of both stored passwords. Declarations, record offsets and
// the sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// PasswordWork, the 86-byte record every password routine works on (A0):
// offsets of its fields. Words are big-endian guest words. Bit position 0 of
// an 80-bit string is bit 7 of its first byte.
struct PasswordWork {
  static constexpr uint32_t chars = 0;           // 16 character codes, 1..32; 0 = position not filled
  static constexpr uint32_t permuted_bits = 16;  // 10 bytes: the bits after the permutation
  static constexpr uint32_t packed_bits = 26;    // 10 bytes: the packed fields
  static constexpr uint32_t min_group = 36;      // word, signed: lowest track group the validation accepts
  static constexpr uint32_t check = 38;          // word: sum of the 23 fields below (15 bits after decoding)
  static constexpr uint32_t track_group = 40;    // word: 0..15
  static constexpr uint32_t players = 42;        // word: 0..1
  static constexpr uint32_t title_option = 44;   // word: 0..3 (3 is refused)
  static constexpr uint32_t p1_total = 46;       // word: player 1's money word; 10 bits travel
  static constexpr uint32_t p2_total = 48;       // word: player 2's
  static constexpr uint32_t p1_options = 50;     // 9 words 4 apart: player 1's option values (2 bits, the ninth 3)
  static constexpr uint32_t p2_options = 52;     // 9 words 4 apart, interleaved with player 1's
  static constexpr uint32_t size = 86;
};

// The cartridge's tables, read through the bus.
inline constexpr uint32_t kPasswordOffsetTable = 0x0239B2;       // 16 bytes: offset added to each position's group
inline constexpr uint32_t kPasswordPermutationTable = 0x0239C2;  // 80 bytes: permuted position of packed bit k

// Encode and decode drivers, copies, power-on fill (drivers.cpp).
void func_0234C6();  // both stored passwords from the current state; A1 = $FF18C2 after
void func_0234E2();  // encode with D0 = track_index (falls into func_0234E6)
void func_0234E6();  // encode: gather, pack, permute, characters
void func_023586();  // decode: characters to bits, inverse permutation, unpack; D7.W = field sum
void func_023BE0();  // 16 characters of the record to (A1)+
void func_023BF2();  // 16 characters from (A1)+ into the record
// Validation (validate.cpp).
void func_023594();  // D0.W = 1 accepted, 0 refused; hook sites at both returns
// Field gathering, packing and unpacking (fields.cpp).
void func_0235C6();  // value fields into packed_bits
void func_02371A();  // packed_bits into the value fields; D7.W = their sum
void func_023A12();  // game state into the value fields and check
// Permutation and characters (bits.cpp).
void func_023884();  // packed_bits through the permutation into permuted_bits
void func_0238D2();  // permuted_bits back through the permutation into packed_bits
void func_02392A();  // permuted_bits into 16 character codes
void func_02396A();  // 16 character codes into permuted_bits

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 14> kPasswordDispatch{{
    {0x0234C6, func_0234C6}, {0x0234E2, func_0234E2}, {0x0234E6, func_0234E6}, {0x023586, func_023586},
    {0x023594, func_023594}, {0x0235C6, func_0235C6}, {0x02371A, func_02371A}, {0x023884, func_023884},
    {0x0238D2, func_0238D2}, {0x02392A, func_02392A}, {0x02396A, func_02396A}, {0x023A12, func_023A12},
    {0x023BE0, func_023BE0}, {0x023BF2, func_023BF2},
}};
