// Guest bench for the boot and the game flow (and every later guest test that
// runs the game's own code between frames):
//
// - Fixture images: a 1 MiB cartridge image built in memory with the vectors,
//   a reset set-up table, default names, a track table and a demonstration
//   list, sealed with the right (or a wrong) header checksum at $00018E, as
//   cartpad seals assembled cartridges. Never real cartridge data.
// - Boot runs: the image booted through the bench's game record as the game
//   layer boots the game (entry dispatches $000200, interrupts enter through
//   the two RAM trampolines), stepped frame by frame.
// - Doubles: stand-ins for the routines the boot and the flow call that are
//   not translated yet (front end, pre-race screens, race, post-race scene,
//   password and sound routines); each records its call and does what the
//   flow script says (title_menu_result, race_over, D0).
//
//   gb_use_boot_table();                     // boot routines + doubles
//   std::vector<uint8_t> img = gb_fixture_image();
//   gb_seal(img, true);
//   gb_boot(img); gb_frames(200);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/game_record.h"

inline constexpr size_t kGbImageSize = 1048576;

// Addresses of the fixture image's tables (the cartridge's own in a real dump).
inline constexpr uint32_t kGbTrackTable = 0x01B8E8;
inline constexpr uint32_t kGbDemoTrackList = 0x001EB2;
inline constexpr uint32_t kGbPlayer1NameRom = 0x023226;
inline constexpr uint32_t kGbPlayer2NameRom = 0x02321A;
inline constexpr uint32_t kGbTrackRecords = 0x080000;  // fixture track n's record: $080000 + 16 n
// Z80 stand-ins (assembled from tests/carts/z80_*_stub.s) where the sound
// routines find their Z80 programs: $02589A copies Z80 RAM $0080 to $0081 for
// ever; $0701F6 begins C3 10 04 and logs every change of its mailbox byte
// $025E into a ring at $1E00 (next index at $1DFF).
inline constexpr uint32_t kGbZ80CopyStub = 0x02589A;
inline constexpr uint32_t kGbZ80MailboxStub = 0x0701F6;
// Size of the stand-in at address (0 when it could not be read).
size_t gb_z80_stub_size(uint32_t address);

// The fixture image: initial SSP $FFFE00, reset $000200, level 4 and 6
// vectors at the trampolines, a reset table that clears $FF0000-$FFFFFF
// through $00028E (24 registers, a 38-byte Z80 program, CRAM and VSRAM
// clears, PSG silence), names "PLAYER ONE  " / "PLAYER TWO  ", track table
// entries $080000 + 16 n, demonstration list 0..63, the two Z80 stand-ins.
// Not yet sealed.
std::vector<uint8_t> gb_fixture_image();
// 68000 stand-ins in the image at the doubles' addresses, for runs that use
// the game's own dispatch table (guest-run): the front end asks for a
// demonstration ($FF23B2 := 0), every other routine returns at once.
void gb_put_68k_standins(std::vector<uint8_t>& img);
void gb_put8(std::vector<uint8_t>& img, uint32_t address, uint8_t v);
void gb_put16(std::vector<uint8_t>& img, uint32_t address, uint16_t v);
void gb_put32(std::vector<uint8_t>& img, uint32_t address, uint32_t v);
// 16-bit word sum over $000200-$0FFFFF (the header checksum's range).
uint16_t gb_image_sum(const std::vector<uint8_t>& img);
// Writes the sum (right) or the sum + 1 (wrong) at $00018E.
void gb_seal(std::vector<uint8_t>& img, bool right);

// Boots the image through the bench's game record (entry: $000200 through
// the dispatcher, or `body` when given, after which the game parks; vertical
// and horizontal interrupts: $FF01EA and $FFF9FE through the dispatcher).
// False when the game coroutine cannot be made.
bool gb_boot(const std::vector<uint8_t>& img, std::function<void()> body = nullptr);
// Steps n frames with no pads pressed; returns the number stepped.
int gb_frames(int n);
// Steps n frames with frame i's pad words (ports 1 and 2, SimInput bit order,
// 1 = pressed) from pads[i], as the runner's input reaches the bus record's
// pad_buttons; frames past the list have no pad pressed.
int gb_frames(int n, const std::vector<std::array<uint16_t, 2>>& pads);

// What the doubles do, call by call. Each list is taken in order and its last
// value repeats; an empty list gives 0.
struct GbFlowScript {
  std::vector<uint16_t> title_menu_result;  // set by the front end double ($01E764)
  std::vector<uint16_t> race_over;          // set by the race double ($0064C2)
  std::vector<uint8_t> post_race_d0;        // D0.b left by the post-race double ($020A62)
  std::vector<uint8_t> password;            // 86 bytes the decode double ($023586) leaves at A0
  std::function<void(uint32_t)> on_call;    // runs inside every double, with its address
};
extern GbFlowScript g_gb_flow;
// Addresses of the doubles called, in order (cleared by gb_flow_reset).
extern std::vector<uint32_t> g_gb_calls;
void gb_flow_reset();

// The game's boot routines with the doubles, sorted; installs them as the
// bench's dispatch table. `extra` adds entries (a test's own handlers or
// doubles at other addresses; an address already present is replaced).
void gb_use_boot_table(const std::vector<DispatchEntry>& extra = {});
// The doubles' addresses.
const std::vector<uint32_t>& gb_double_addresses();
