// The headless run shared by cartrun and guest-run: reads a cartridge image,
// boots it through whatever game record the program links, steps frames and
// reports.
//   TOOL IMAGE --frames N [--png FILE] [--wav FILE] [--pad HEX] [--dump PREFIX]
// Ends with "frames=N fbhash=<hex> fps=<unthrottled frames per second>".
// --dump (when the tool allows it) writes PREFIX.ram (work RAM, 64 KiB),
// PREFIX.vram (64 KiB), PREFIX.cram (64 words, big-endian), PREFIX.vsram (40
// words, big-endian) and PREFIX.chip (the chip writes still queued, one
// "stamp port value origin" line each).
#pragma once

#include <cstdint>
#include <vector>

struct CartSessionTool {
  const char* name;   // in messages: "cartrun: cannot read ..."
  const char* usage;  // the usage line
  bool allow_dump;
};

int cart_session_main(const CartSessionTool& tool, int argc, char** argv);

// VSRAM as the dump writes it: 40 big-endian words.
std::vector<uint8_t> cart_session_vsram_bytes();
