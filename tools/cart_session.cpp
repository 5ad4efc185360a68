// The headless run shared by cartrun and guest-run (see cart_session.h).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/frame_sound_mix.h"
#include "runtime/boot.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/machine.h"
#include "tools/cart_session.h"

namespace {

// Runs a cartridge for a set number of frames with no window and reports what came out.
// cart_session_main parses the options, boots the machine and steps it in a loop. Each step hands
// picture rows to sink, which keeps the latest frame in s_frame, and fills the sound buffers,
// which are mixed and gathered when a WAV is wanted. After the loop the last frame is hashed, then
// the PNG, WAV and dump are written if asked for. s_tool must be set before usage or write_file
// runs, since both read it.
constexpr int kMaxW = 512, kMaxH = 480;
uint32_t s_frame[kMaxW * kMaxH];
int s_width, s_height;

// A row outside the buffer, or wider than it, is dropped whole rather than clipped. The stride
// stays kMaxW whatever the picture width, so row 2 starts at index 1024.
void sink(void*, int row, const uint32_t* argb, int count, const uint32_t*) {
  if (row < 0 || row >= kMaxH || count <= 0 || count > kMaxW) return;
  std::memcpy(&s_frame[row * kMaxW], argb, size_t(count) * 4);
  s_width = count;
  // Highest row seen plus one: rows 0 to 223 give 224, in whatever order they arrive.
  if (row + 1 > s_height) s_height = row + 1;
}

const CartSessionTool* s_tool;

int usage() {
  std::fprintf(stderr, "%s\n", s_tool->usage);
  return 2;
}

// Writes `n` bytes to `path`; false (and the file removed) when it fails.
bool write_file(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, n, f) == n;
  // Buffered data may reach the disk only at fclose, so its result counts as part of the write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", s_tool->name, path.c_str());
    std::remove(path.c_str());
  }
  return ok;
}

// Work RAM, VRAM, CRAM, VSRAM and the queued chip writes.
bool write_dump(const std::string& prefix) {
  bool ok = write_file(prefix + ".ram", g_ram, kRamSize);
  // The call stands before "&& ok", so one failed file does not keep the later ones from being
  // written.
  ok = write_file(prefix + ".vram", g_machine.vdp.vram, sizeof g_machine.vdp.vram) && ok;
  uint8_t cram[128];
  // High byte first whatever the host's byte order: 0x0E24 is stored as 0E 24.
  for (int i = 0; i < 64; ++i) cram[2 * i] = uint8_t(g_machine.vdp.cram[i] >> 8), cram[2 * i + 1] = uint8_t(g_machine.vdp.cram[i]);
  ok = write_file(prefix + ".cram", cram, sizeof cram) && ok;
  const std::vector<uint8_t> vsram = cart_session_vsram_bytes();
  ok = write_file(prefix + ".vsram", vsram.data(), vsram.size()) && ok;
  std::vector<ChipWriteEvent> ev(chipwrite_pending());
  ev.resize(chipwrite_peek(ev.data(), ev.size()));
  std::string text;
  char line[64];
  for (const ChipWriteEvent& e : ev) {
    std::snprintf(line, sizeof line, "%u %u %02X %u\n", e.stamp, unsigned(e.port), unsigned(e.value), unsigned(e.origin));
    text += line;
  }
  return write_file(prefix + ".chip", text.data(), text.size()) && ok;
}

bool parse_uint(const char* text, int base, unsigned long* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, base);
  // Refuses empty text, trailing characters and values out of range; *out is left untouched then.
  if (errno || !*text || *end) return false;
  *out = v;
  return true;
}

// Little-endian, as RIFF fields are: 44 becomes 2C 00 00 00. The vector must already hold at + 4
// bytes.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

}  // namespace

std::vector<uint8_t> cart_session_vsram_bytes() {
  std::vector<uint8_t> bytes;
  for (uint16_t w : g_machine.vdp.vsram) bytes.push_back(uint8_t(w >> 8)), bytes.push_back(uint8_t(w));
  return bytes;
}

// Returns 2 for bad usage, 1 when reading, booting or writing an output fails, else 0.
int cart_session_main(const CartSessionTool& tool, int argc, char** argv) {
  s_tool = &tool;
  if (argc < 2) return usage();
  const char* cart = argv[1];
  unsigned long frames = 0, pad = 0;
  const char* png = nullptr;
  const char* wav = nullptr;
  const char* dump = nullptr;
  bool have_frames = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    if (a == "--frames") {
      if (!parse_uint(v, 10, &frames)) return usage();
      have_frames = true;
    } else if (a == "--png") {
      png = v;
    } else if (a == "--wav") {
      wav = v;
    } else if (a == "--dump" && tool.allow_dump) {
      dump = v;
    } else if (a == "--pad") {
      if (!parse_uint(v, 16, &pad) || pad > 0xFFFF) return usage();
    } else {
      return usage();
    }
  }
  if (!have_frames) return usage();

  std::ifstream in(cart, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool.name, cart);
    return 1;
  }
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rom.size() < 0x200 || rom.size() > kRomBufferSize) {
    std::fprintf(stderr, "%s: %s is not a cartridge image (%zu bytes)\n", tool.name, cart, rom.size());
    return 1;
  }
  if (!duravur_machine_boot(rom.data(), rom.size())) {
    std::fprintf(stderr, "%s: the game coroutine could not be created\n", tool.name);
    return 1;
  }

  SimInput input{};
  // Set once before the loop, so the same buttons stay held through the whole run.
  input.buttons[0] = uint16_t(pad);
  input.connected = 3;
  static int32_t fm[4096];
  static int16_t psg[16384];
  static int16_t mixed[2 * 16384];
  size_t fm_count = 0, psg_count = 0;
  SimAudioOut audio{fm, 4096, &fm_count, psg, 16384, &psg_count};
  FrameHooks hooks{};
  hooks.row_sink = sink;
  std::vector<uint8_t> wav_data;

  auto t0 = std::chrono::steady_clock::now();
  for (unsigned long f = 0; f < frames; ++f) {
    // Without this a short frame would keep the height of a taller one before it. A frame that
    // delivers no rows leaves 0, which means no PNG and a hash still at its start value.
    s_height = 0;
    duravur_sim_step(&input, &audio, &hooks);
    if (wav) {
      runner_mix_frame_sound(psg, psg_count, fm, fm_count, 8, mixed);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(mixed);
      // Four bytes per PSG sample: mixed holds a 16-bit left and right value for each.
      wav_data.insert(wav_data.end(), p, p + psg_count * 4);
    }
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  // 64-bit FNV-1a over the visible pixels, low byte of each first, so the host's byte order does
  // not change the hash.
  uint64_t h = 0xCBF29CE484222325ull;
  for (int y = 0; y < s_height; ++y)
    for (int x = 0; x < s_width; ++x) {
      uint32_t px = s_frame[y * kMaxW + x];
      for (int b = 0; b < 4; ++b) h = (h ^ ((px >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
    }

  int status = 0;
  if (png && s_width > 0 && s_height > 0) {
    std::vector<uint8_t> rgba(size_t(s_width) * s_height * 4);
    for (int y = 0; y < s_height; ++y)
      for (int x = 0; x < s_width; ++x) {
        uint32_t px = s_frame[y * kMaxW + x];
        uint8_t* o = &rgba[(size_t(y) * s_width + x) * 4];
        // ARGB to RGBA with alpha forced opaque: 0x00112233 becomes 11 22 33 FF.
        o[0] = uint8_t(px >> 16), o[1] = uint8_t(px >> 8), o[2] = uint8_t(px), o[3] = 0xFF;
      }
    if (!stbi_write_png(png, s_width, s_height, 4, rgba.data(), s_width * 4)) {
      std::fprintf(stderr, "%s: cannot write %s\n", tool.name, png);
      std::remove(png);
      status = 1;
    }
  }
  if (wav) {
    std::vector<uint8_t> head(44, 0);
    std::memcpy(&head[0], "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 44 - 8 = 36, plus the samples.
    put32(head, 4, uint32_t(36 + wav_data.size()));
    std::memcpy(&head[8], "WAVEfmt ", 8);
    put32(head, 16, 16);
    // PCM, two channels. These are 16-bit fields whose high bytes are already zero from the fill.
    head[20] = 1, head[22] = 2;
    put32(head, 24, 223721);
    // Bytes per second: 223721 sample pairs of 4 bytes each, 894884.
    put32(head, 28, 223721 * 4);
    head[32] = 4, head[34] = 16;
    std::memcpy(&head[36], "data", 4);
    put32(head, 40, uint32_t(wav_data.size()));
    FILE* f = std::fopen(wav, "wb");
    bool ok = f && std::fwrite(head.data(), 1, 44, f) == 44 &&
              std::fwrite(wav_data.data(), 1, wav_data.size(), f) == wav_data.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s: cannot write %s\n", tool.name, wav);
      std::remove(wav);
      status = 1;
    }
  }
  if (dump && !write_dump(dump)) status = 1;
  // Printed even when an output failed, so a caller must look at the exit code too.
  std::printf("frames=%lu fbhash=%016llx fps=%.0f\n", frames, (unsigned long long)h, secs > 0 ? frames / secs : 0.0);
  return status;
}
