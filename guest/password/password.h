// Password (guest/password): the 86-byte PasswordWork record and the codec
// routines that turn the game state into sixteen character codes and back:
// gathering, packing into 80 bits, the cartridge's bit permutation, the
// characters with their per-position offsets, and the reverse steps; the
// validation of an entered password, the 16-character copies and the
// power-on fill of both stored passwords; the password-entry scene with its
// object's input handlers, and the password scenes' picture loaders, sprite
// and scroll refreshes, draws and character row. Declarations, record and
// work-area offsets and the sorted dispatch table.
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

// PasswordEntryArea: the entry scene's work area (A4 of func_024404; the
// title menu passes $FF2570, the stored-password scene $FF25EA).
struct PasswordEntryArea {
  static constexpr uint32_t work = 0;            // PasswordWork: the characters being edited, min_group, decoding
  static constexpr uint32_t object = 88;         // the entry object (PasswordEntryObject)
  static constexpr uint32_t sprite_table = 106;  // sprite table image, queued to VRAM $A800
  static constexpr uint32_t sprite_list = 754;   // SpritePool of the refresh
  static constexpr uint32_t object_block = 1496; // the entry tile block, decompressed
};

// The entry object, a MenuObject at PasswordEntryArea::object.
struct PasswordEntryObject {
  static constexpr uint32_t state = 0;       // word: 0 input, 1/3 release waits, 2 refusal shown, 4 cancel, 5 accept
  static constexpr uint32_t key = 2;         // word: code of the key under the grid cursor
  static constexpr uint32_t last_pad = 4;    // word: the pad byte last acted on
  static constexpr uint32_t column = 6;      // word: grid column 0..12
  static constexpr uint32_t row = 8;         // word: grid row 0..2
  static constexpr uint32_t countdown = 10;  // word: release countdown
  static constexpr uint32_t error_mark = 12; // byte: $FF while a refused password is shown
  static constexpr uint32_t cursor = 14;     // word: character position 0..15
  static constexpr uint32_t fresh = 16;      // byte: $FF while the starting characters are untouched
};

// PasswordSceneArea: the stored-password scene's work area at $FF2570.
struct PasswordSceneArea {
  static constexpr uint32_t vscroll_build = 0;     // long: the 256-word vertical-scroll table being built
  static constexpr uint32_t vscroll_shown = 4;     // long: the table the interrupt handlers feed to VSRAM
  static constexpr uint32_t strip_centre = 8;      // word: position shown in the middle band (the selected group)
  static constexpr uint32_t strip_marked = 10;     // word, signed: positions up to it drawn marked (the stored group)
  static constexpr uint32_t handler = 12;          // word: object handler, 0 select, 1 release wait
  static constexpr uint32_t last_pad = 14;         // word: the pad byte of the last move
  static constexpr uint32_t countdown = 16;        // word: release countdown
  static constexpr uint32_t work = 18;             // PasswordWork: password_slot_2 and its decoded fields
  static constexpr uint32_t strip_xoff = 0x6A;     // 16 bytes: each position's horizontal offset (the text line's terminator)
  static constexpr uint32_t hscroll_table = 0x7A;  // 256 longs: plane A / plane B scroll per line; the entry scene's area
  static constexpr uint32_t line_table_a = 1146;   // 256 words: a vertical-scroll table
  static constexpr uint32_t line_table_b = 1658;   // 256 words: the other
  static constexpr uint32_t sprite_table = 0x87A;  // sprite table image, queued to VRAM $A800
  static constexpr uint32_t sprite_list = 0xB02;   // SpritePool of the refresh
  static constexpr uint32_t object_block = 3560;   // the scene's display objects
  // While the text is laid out, the place of the display objects holds:
  static constexpr uint32_t char_table = 3560;     // 256 bytes: the characters sent in this pass
  static constexpr uint32_t plane_image = 3816;    // 64 x 64 cells: plane A's name table
  static constexpr uint32_t font = 12008;          // the unpacked font
};

// PasswordDisplayArea: the display scene's work area (decomp_buffer).
struct PasswordDisplayArea {
  static constexpr uint32_t sprite_table = 176;
  static constexpr uint32_t sprite_list = 824;
  static constexpr uint32_t object_block = 1566;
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
// Password scenes' refreshes and picture loaders (scene_refresh.cpp).
void func_024158();  // stored-password scene: scroll tables, sprites, uploads, pointers swapped
void func_024308();  // the password background picture on plane B
void func_024324();  // a picture on a filled plane image, the whole image to VRAM
void func_024390();  // a picture added to the plane image, its rows to VRAM
void func_024858();  // entry scene's sprites
void func_024B9C();  // display scene's sprites
// Password scenes' draws and the character row (scene_draw.cpp).
void func_02429E();  // stored-password scene
void func_0248A8();  // entry scene
void func_0249B0();  // the 16 characters as sprites
void func_024A12();  // D2.w := x offset of position D2
void func_024BEA();  // display scene
// The stored-password scene (stored_scene.cpp) and the display scene (display_scene.cpp).
void func_023C60();  // the scene: D0.w = 1 left, -1 a group taken (start_group)
void func_02409C();  // the scene object's handler through $0240A8
void func_024126();  // selection from start_group, password_slot_2 decoded
void func_02414A();  // start_group := the selection
void func_024A20();  // the progress password shown until Start
// The entry scene and its object's input (entry_scene.cpp, entry_input.cpp).
void func_024404();  // the scene: D0.w = 1 accepted, -1 cancelled
void func_024628();  // state dispatch through $024632
void func_024686();  // state 0: grid moves and buttons
void func_024704();  // +10 := 1, state + 1
void func_02470A();  // state + 1
void func_024738();  // the buttons
void func_0247A0();  // clear all 16 characters
void func_0247BA();  // D0.w := 0
void func_0247BE();  // cursor right
void func_0247E2();  // cursor left
void func_024804();  // accept: the validation
void func_024834();  // cancel: state 4
void func_024850();  // the starting characters copied in
// Permutation and characters (bits.cpp).
void func_023884();  // packed_bits through the permutation into permuted_bits
void func_0238D2();  // permuted_bits back through the permutation into packed_bits
void func_02392A();  // permuted_bits into 16 character codes
void func_02396A();  // 16 character codes into permuted_bits

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 43> kPasswordDispatch{{
    {0x0234C6, func_0234C6}, {0x0234E2, func_0234E2}, {0x0234E6, func_0234E6}, {0x023586, func_023586},
    {0x023594, func_023594}, {0x0235C6, func_0235C6}, {0x02371A, func_02371A}, {0x023884, func_023884},
    {0x0238D2, func_0238D2}, {0x02392A, func_02392A}, {0x02396A, func_02396A}, {0x023A12, func_023A12},
    {0x023BE0, func_023BE0}, {0x023BF2, func_023BF2}, {0x023C60, func_023C60}, {0x02409C, func_02409C},
    {0x024126, func_024126}, {0x02414A, func_02414A}, {0x024158, func_024158}, {0x02429E, func_02429E},
    {0x024308, func_024308}, {0x024324, func_024324}, {0x024390, func_024390}, {0x024404, func_024404},
    {0x024628, func_024628}, {0x024686, func_024686}, {0x024704, func_024704}, {0x02470A, func_02470A},
    {0x024738, func_024738}, {0x0247A0, func_0247A0}, {0x0247BA, func_0247BA}, {0x0247BE, func_0247BE},
    {0x0247E2, func_0247E2}, {0x024804, func_024804}, {0x024834, func_024834}, {0x024850, func_024850},
    {0x024858, func_024858}, {0x0248A8, func_0248A8}, {0x0249B0, func_0249B0}, {0x024A12, func_024A12},
    {0x024A20, func_024A20}, {0x024B9C, func_024B9C}, {0x024BEA, func_024BEA},
}};
