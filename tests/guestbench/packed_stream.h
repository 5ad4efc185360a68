// The cartridge's packed-stream format on the host side, for fixtures: an
// encoder that turns bytes into a stream (using every command form where it
// fits) and a plain reference decoder to check guest decoders against.
//
// Stream: command bytes until $00. 00nnnnnn literal run of n bytes;
// 0100nnnn byte delta run (n + 3); 0101nnnn word delta run (n + 2 words);
// 0110nnnn byte repeat (n + 3); 0111nnnn word repeat (n + 2 pairs);
// 10dddddd 3 bytes from distance d + 3; 110nnndd e: n + 4 bytes from distance
// dd * 256 + e + 3; 111ddddd e k: k + 5 bytes from distance ddddd * 256 + e + 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs data into a stream ending with $00. Nothing refers below the output's
// first byte, so the stream unpacks the same anywhere.
std::vector<uint8_t> packed_encode(const std::vector<uint8_t>& data);

struct PackedDecoded {
  std::vector<uint8_t> output;  // bytes written
  size_t consumed = 0;          // stream bytes read, the end byte included
};
// Unpacks stream; `before` holds the bytes just below the destination (the
// last of them is the byte at destination - 1) for commands that reach there.
PackedDecoded packed_reference_decode(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& before = {});
